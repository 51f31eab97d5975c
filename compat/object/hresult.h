/*
 * Defines the signed result type, the named codes and the two predicates that callers use to
 * branch. Because the severity bit is also the sign bit, failure is simply a negative number, and
 * a code without a name here is still classified correctly.
 */
#pragma once
// Result codes of the object layer. Values follow the well-known 32-bit
// layout (severity bit 31, facility in bits 16..26, code in the low word)
// so that codes computed by components (e.g. 0x80040000 | n) mean the same.
#include <cstdint>

namespace qvcom {

using HRESULT = std::int32_t;

// Lets codes be written in their familiar unsigned hex form. The cast keeps the bit pattern and
// makes the value negative when bit 31 is set: 0x80004005 becomes -2147467259.
constexpr HRESULT MakeResult(std::uint32_t v) { return static_cast<HRESULT>(v); }

inline constexpr HRESULT S_OK = 0;
// A success code despite its name: Failed(S_FALSE) is false. Code that must tell it from S_OK,
// such as a reader looking for the end of a stream, has to compare the value itself.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeResult(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = MakeResult(0x80004002u);
inline constexpr HRESULT E_POINTER = MakeResult(0x80004003u);
inline constexpr HRESULT E_ABORT = MakeResult(0x80004004u);
inline constexpr HRESULT E_FAIL = MakeResult(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = MakeResult(0x8000FFFFu);
// Facility 7 carries a Win32 error number in the low word, so 0x80070057 is error 87, an invalid
// parameter.
inline constexpr HRESULT E_ACCESSDENIED = MakeResult(0x80070005u);
inline constexpr HRESULT E_HANDLE = MakeResult(0x80070006u);
inline constexpr HRESULT E_OUTOFMEMORY = MakeResult(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = MakeResult(0x80070057u);
// Facility 2, the dispatch errors: 0x80020005 has 2 in bits 16..26 and 5 in the low word.
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeResult(0x80020001u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeResult(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeResult(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeResult(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeResult(0x80020006u);
inline constexpr HRESULT DISP_E_BADVARTYPE = MakeResult(0x80020008u);
inline constexpr HRESULT DISP_E_EXCEPTION = MakeResult(0x80020009u);
inline constexpr HRESULT DISP_E_OVERFLOW = MakeResult(0x8002000Au);
inline constexpr HRESULT DISP_E_BADINDEX = MakeResult(0x8002000Bu);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeResult(0x8002000Eu);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = MakeResult(0x8002000Fu);
// Facility 4, the same range that components use for codes of their own, so a value here can
// coincide with one computed by a component.
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeResult(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeResult(0x80040111u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeResult(0x80040154u);
inline constexpr HRESULT CO_E_CLASSSTRING = MakeResult(0x800401F3u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = MakeResult(0x800401F8u);
inline constexpr HRESULT CO_E_ERRORINDLL = MakeResult(0x800401F9u);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = MakeResult(0x80040200u);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = MakeResult(0x80040201u);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeResult(0x80040202u);
// FileStream returns these two for stdio errors; the write fault also covers a failed close.
inline constexpr HRESULT STG_E_READFAULT = MakeResult(0x8003001Eu);
inline constexpr HRESULT STG_E_WRITEFAULT = MakeResult(0x8003001Du);

// Tests only the sign, so S_FALSE and other non-negative codes count as success.
constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

}  // namespace qvcom
