/*
 * Keeps the plug-ins' menu items: the menu holds one reference on each item it created and hands
 * the caller another, and an item holds a reference on its click listener until that listener is
 * replaced or dropped. Caption and hint changes, creating and removing raise MenuChanged;
 * shortcut, image index and category changes do not.
 */
#include "Host/Services/HostMenu.h"

#include "Host/Errors/HostError.h"

#include "Platform/SysString.h"

#include <algorithm>
#include <utility>

namespace RefHost {

HRESULT PLUGIN_STDCALL THostMenuItem::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    if (iid == IID_IMenuItem || iid == IID_IInterface) {
        *object = static_cast<IMenuItem*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

LONG PLUGIN_STDCALL THostMenuItem::Release() {
    // The destructor is private, so reaching zero here is the only way an item is destroyed; the
    // value returned after delete is the local copy.
    const LONG count = --FReferences;
    if (count == 0)
        delete this;
    return count;
}

THostMenuItem::~THostMenuItem() {
    DropListener();
}

void THostMenuItem::DropListener() {
    // The field is cleared before Release, so a listener whose Release reaches back into the item
    // finds none.
    if (INotifyEvent* listener = std::exchange(FOnClick, nullptr))
        listener->Release();
}

HRESULT PLUGIN_STDCALL THostMenuItem::GetEnabled(LONG* enabled) {
    return FCalls.Run("IMenuItem.GetEnabled", [&] {
        RequireResultPointer(enabled);
        *enabled = FEnabled ? -1 : 0;
    });
}

HRESULT PLUGIN_STDCALL THostMenuItem::SetCaption(BSTR caption) {
    return FCalls.Run("IMenuItem.SetCaption", [&] {
        FCaption = SysStringView(caption);
        FCalls.Events().MenuChanged();
    });
}

HRESULT PLUGIN_STDCALL THostMenuItem::SetShortCut(LONG shortCut) {
    return FCalls.Run("IMenuItem.SetShortCut", [&] { FShortCut = shortCut; });
}

HRESULT PLUGIN_STDCALL THostMenuItem::SetImageIndex(LONG index) {
    return FCalls.Run("IMenuItem.SetImageIndex", [&] { FImageIndex = index; });
}

HRESULT PLUGIN_STDCALL THostMenuItem::SetHint(BSTR hint) {
    return FCalls.Run("IMenuItem.SetHint", [&] {
        FHint = SysStringView(hint);
        FCalls.Events().MenuChanged();
    });
}

HRESULT PLUGIN_STDCALL THostMenuItem::SetCategory(LONG category) {
    return FCalls.Run("IMenuItem.SetCategory", [&] { FCategory = category; });
}

HRESULT PLUGIN_STDCALL THostMenuItem::SetOnClick(INotifyEvent* ev) {
    return FCalls.Run("IMenuItem.SetOnClick", [&] {
        // The new listener is referenced before the old one is dropped, so setting the same
        // listener again never frees it in between.
        if (ev)
            ev->AddRef();
        DropListener();
        FOnClick = ev;
    });
}

HRESULT THostMenuItem::Click() {
    if (FOnClick == nullptr)
        return S_OK;
    // The item stays alive while its listener runs, even if the plug-in removes it meanwhile.
    AddRef();
    INotifyEvent* listener = FOnClick;
    // This extra reference keeps the listener alive if Notify clears or replaces it through
    // SetOnClick.
    listener->AddRef();
    const HRESULT status = listener->Notify(static_cast<IMenuItem*>(this));
    listener->Release();
    Release();
    return status;
}

THostMenu::~THostMenu() {
    for (auto* item : FItems) {
        // Only the menu's reference is given back; an item a plug-in still holds outlives the
        // menu, but without its listener.
        item->DropListener();
        item->Release();
    }
}

HRESULT PLUGIN_STDCALL THostMenu::CreateMenuItem(IMenuItem** item) {
    return FCalls.Run("IMenuManager.CreateMenuItem", [&] {
        RequireResultPointer(item);
        *item = nullptr;
        // After the two AddRef calls below the count is 2: one for the menu, one for the caller.
        auto* created = new THostMenuItem(FCalls);
        created->AddRef(); // the menu's reference
        FItems.push_back(created);
        created->AddRef(); // the caller's
        *item = created;
        FCalls.Events().MenuChanged();
    });
}

HRESULT PLUGIN_STDCALL THostMenu::RemoveMenuItem(IMenuItem** item) {
    return FCalls.Run("IMenuManager.RemoveMenuItem", [&] {
        RequireResultPointer(item);
        if (*item == nullptr)
            return;
        // Matched by pointer identity, so an item already removed or created by another menu is
        // not found.
        auto found = std::find_if(FItems.begin(), FItems.end(), [&](THostMenuItem* candidate) {
            return static_cast<IMenuItem*>(candidate) == *item;
        });
        if (found == FItems.end())
            throw EHostError(HostErrorClass, "The menu item to remove is not in the menu");
        // For an item held only by the menu and this caller, the two releases below take its count
        // from 2 to 0 and delete it.
        THostMenuItem* removed = *found;
        FItems.erase(found);
        removed->DropListener();
        std::exchange(*item, nullptr)->Release(); // the caller's reference
        removed->Release();                       // the menu's
        FCalls.Events().MenuChanged();
    });
}

void THostMenu::AbandonListeners() {
    // No Release is called on the listeners, unlike DropListener.
    for (auto* item : FItems)
        item->AbandonListener();
}

// The first item in creation order whose caption matches exactly, case included.
THostMenuItem* THostMenu::Find(std::u16string_view caption) const {
    for (auto* item : FItems)
        if (item->Caption() == caption)
            return item;
    return nullptr;
}

} // namespace RefHost
