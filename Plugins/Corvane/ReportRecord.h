// ReportRecord: one record of a LoTW report, read from its record string and converted.
//
// The report reader produces these records and the reconciliation consumes them. A record
// holds the fields the record step uses, each read with GetAdifField at its width and converted
// once: the QSO's time, and the confirmation's date when QSL_RCVD says confirmed. Pure
// functions; safe from any thread.
#pragma once

#include "Plugins/Corvane/uCommFunc.h"

#include <chrono>
#include <exception>
#include <string>
#include <string_view>

// One report record's fields, read from its record string and converted.
struct TReportRecord {
    std::u16string Call;
    std::u16string Band;
    std::u16string Mode;
    std::u16string Submode;
    std::u16string Iota;
    std::u16string GridSquare;
    TDateTime QsoTime;
    // QSL_RCVD begins with "Y" or "y"; ConfirmationDate is then the QSLRDATE, unless that is
    // no real date: ConfirmationDateError then holds the conversion error, which the record
    // step raises only when the record matches a QSO.
    bool Confirmed = false;
    std::chrono::year_month_day ConfirmationDate;
    std::exception_ptr ConfirmationDateError;

    // A record with a blank call sign is left alone.
    bool Skipped() const { return IsBlank(Call); }
};

// Reads the fields of a record string. Raises EConvertError for a QSO_DATE or TIME_ON that is
// no real date and time and for a declared field length beyond 32 bits; keeps the error of a
// bad QSLRDATE of a confirmed record that is not skipped. When a field's conversion fails,
// `failedField` (if given) receives its name first.
TReportRecord ReadReportRecord(std::u16string_view record, std::u16string* failedField = nullptr);
