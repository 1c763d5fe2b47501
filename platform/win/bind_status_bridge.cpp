#include "platform/win/bind_status_bridge.h"

namespace platform::win {

HRESULT BindStatusBridge::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IBindStatusCallback)) {
    *object = static_cast<IBindStatusCallback*>(this);
  } else if (IsEqualIID(iid, IID_IWindowForBindingUI) || IsEqualIID(iid, IID_IHttpSecurity)) {
    *object = static_cast<IHttpSecurity*>(this);
  } else if (IsEqualIID(iid, IID_IHttpNegotiate)) {
    *object = static_cast<IHttpNegotiate*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

HRESULT BindStatusBridge::OnStartBinding(DWORD, IBinding*) { return callback_->OnStartBinding(); }

HRESULT BindStatusBridge::GetPriority(LONG*) { return E_NOTIMPL; }

HRESULT BindStatusBridge::OnLowResource(DWORD) { return E_NOTIMPL; }

HRESULT BindStatusBridge::OnProgress(ULONG progress, ULONG progress_max, ULONG status_code, LPCWSTR) {
  return callback_->OnProgress(progress, progress_max, status_code);
}

HRESULT BindStatusBridge::OnStopBinding(HRESULT result, LPCWSTR) {
  return callback_->OnStopBinding(http_failure_ != kSOk ? http_failure_ : result);
}

HRESULT BindStatusBridge::GetBindInfo(DWORD* bind_flags, BINDINFO* info) {
  if (bind_flags == nullptr || info == nullptr) return E_INVALIDARG;
  BindInfo ours;
  ours.size = info->cbSize;
  uint32_t flags = *bind_flags;
  const HRESULT result = callback_->GetBindInfo(&flags, &ours);
  *bind_flags = flags;
  info->grfBindInfoF = ours.options;
  info->dwOptionsFlags = ours.option_flags;
  return result;
}

HRESULT BindStatusBridge::OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

HRESULT BindStatusBridge::OnObjectAvailable(REFIID, IUnknown*) { return E_NOTIMPL; }

HRESULT BindStatusBridge::GetWindow(REFGUID, HWND* window) {
  if (window == nullptr) return E_INVALIDARG;
  WindowHandle handle = 0;
  const HRESULT result = callback_->GetWindow(WindowRequest::kSecurityProblem, &handle);
  *window = reinterpret_cast<HWND>(handle);
  return result;
}

HRESULT BindStatusBridge::OnSecurityProblem(DWORD problem) { return callback_->OnSecurityProblem(problem); }

HRESULT BindStatusBridge::BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* additional_headers) {
  if (additional_headers != nullptr) *additional_headers = nullptr;
  return S_OK;
}

HRESULT BindStatusBridge::OnResponse(DWORD status, LPCWSTR, LPCWSTR, LPWSTR* additional_request_headers) {
  if (additional_request_headers != nullptr) *additional_request_headers = nullptr;
  http_status_ = static_cast<long>(status);
  // The system would write an error page into the file as if it were the
  // download; the transfer ends here instead, with the status as its result.
  if (status >= 400 && status < 1000) {
    http_failure_ = kHttpEStatusBase + static_cast<int32_t>(status);
    return E_ABORT;
  }
  return S_OK;
}

}  // namespace platform::win
