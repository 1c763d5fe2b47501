#include "platform/win/bind_status_bridge.h"

#include <cwchar>
#include <string>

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
  // A mirror sending without end would fill the disk: the transfer ends at the limit.
  if (size_limit_ != 0 && (progress > size_limit_ || progress_max > size_limit_)) {
    too_large_ = true;
    return E_ABORT;
  }
  // The system's transfer has no low-speed rule of its own: a mirror that
  // trickles would keep the download going for hours.
  const bool body = status_code == BINDSTATUS_BEGINDOWNLOADDATA || status_code == BINDSTATUS_DOWNLOADINGDATA;
  if (body && low_speed_.TooSlow(progress, GetTickCount64())) {
    too_slow_ = true;
    return E_ABORT;
  }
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
  bind_flags_ = flags;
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

// The cache flags ask for the newest copy; not every system's transfer says so
// on the wire, so the headers are added here, as every backend sends them.
HRESULT BindStatusBridge::BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* additional_headers) {
  if (additional_headers == nullptr) return S_OK;
  *additional_headers = nullptr;
  std::wstring headers;
  if (bind_flags_ & kBindfGetNewestVersion) headers += L"Cache-Control: no-cache\r\n";
  if (bind_flags_ & kBindfNoWriteCache) headers += L"Pragma: no-cache\r\n";
  if (headers.empty()) return S_OK;
  const size_t bytes = (headers.size() + 1) * sizeof(wchar_t);
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (copy == nullptr) return E_OUTOFMEMORY;
  std::wmemcpy(copy, headers.c_str(), headers.size() + 1);
  *additional_headers = copy;
  return S_OK;
}

namespace {
// The Content-Length of an answer's header lines; 0 when absent.
uint64_t ContentLength(LPCWSTR headers) {
  if (headers == nullptr) return 0;
  const std::wstring text(headers);
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = text.substr(start, end - start);
    if (_wcsnicmp(line.c_str(), L"Content-Length:", 15) == 0) return std::wcstoull(line.c_str() + 15, nullptr, 10);
    start = end + 2;
  }
  return 0;
}
}  // namespace

HRESULT BindStatusBridge::OnResponse(DWORD status, LPCWSTR response_headers, LPCWSTR,
                                     LPWSTR* additional_request_headers) {
  if (additional_request_headers != nullptr) *additional_request_headers = nullptr;
  http_status_ = static_cast<long>(status);
  // The progress counts are 32 bits wide: a length past 4 GiB is seen here whole.
  if (size_limit_ != 0 && ContentLength(response_headers) > size_limit_) {
    too_large_ = true;
    return E_ABORT;
  }
  // The system would write an error page into the file as if it were the
  // download; the transfer ends here instead, with the status as its result.
  if (status >= 400 && status < 1000) {
    http_failure_ = kHttpEStatusBase + static_cast<int32_t>(status);
    return E_ABORT;
  }
  return S_OK;
}

}  // namespace platform::win
