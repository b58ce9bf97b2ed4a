// Download: the LoTW report request and its transfer.
//
// RequestAddress builds the report query from the dialog's input; DownloadInbox fetches it with
// one blocking GET through a fresh transport, writing the status pane meanwhile, and tells what
// came back: a body to read (BodyText.h), a web page (IsWebPage: the service's answer to a
// refused login), or no response, with the reason.
#pragma once

#include "Plugins/Corvane/HttpTransport.h"
#include "Plugins/Corvane/VerificationView.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Makes the transport for one request; gets the host's application folder.
using THttpTransportFactory =
    std::function<std::unique_ptr<THttpTransport>(std::u16string_view applicationFolder)>;

// `value` with every character outside A-Z a-z 0-9 - . _ ~ written as %XX of its UTF-8 bytes.
std::u16string PercentEncode(std::u16string_view value);

// The report request: the resource address, then login, password, the fixed report options,
// the operator call sign and the dates of the date fields whose text is not blank. Login,
// password and call sign are percent-encoded.
std::u16string RequestAddress(std::u16string_view resource, std::u16string_view login,
                              std::u16string_view password, std::u16string_view operatorCall,
                              const TDateFieldValue& from, const TDateFieldValue& until);

// Whether a request to `resource` carries the password without encryption (an http address),
// and the progress line that warns of it.
bool SendsPasswordInClear(std::u16string_view resource);
inline constexpr std::u16string_view ClearPasswordWarning =
    u"Warning: the password travels unencrypted (http)";

// Whether a response body is a web page instead of a report: one of its lines holds "<HTML>"
// as written. The service answers a refused login, and too many requests, with such a page.
bool IsWebPage(std::string_view body);

// The status rule for a received response: a web page passes whatever its status (the run
// takes it for a refused login); any other answer outside 2xx (an error text, a redirect) is no
// report, and becomes a failure that names its status.
void CheckResponseStatus(THttpResponse& response);

// Fetches `address` through a transport made for the host's application folder and returns
// the response after CheckResponseStatus; when it was not received, its Failure says why. The
// status pane reads "Trying to load data..." during the transfer and is cleared on every path,
// errors included.
THttpResponse DownloadInbox(TStatusPane& status, const THttpTransportFactory& createTransport,
                            std::u16string_view applicationFolder, std::u16string_view address);
