#pragma once
// The Version property of qvlDialog, qvlPopupMenu and qvlCommonDialogs: the
// library's own file version, read from its version block at every call,
// "1, 0, 11, 2" (major, minor, build, revision).
#include "compat/object/bstr.h"
#include "compat/object/hresult.h"

qvcom::HRESULT GetPopupLibraryVersion(qvcom::Bstr* version);
