#pragma once
// IqvlMTDChain and IqvlMTDJoint: the transformer's kinematic chain as
// scriptable objects (type library QVLKINEMATICSLib). ImxsTrsLink::GetMTDChain
// hands out a chain collection over the transformer's own chain; the
// collection hands out joint objects, through which the kinematics tree reads
// the machine and the pages change it. Neither owns what it shows: once the
// transformer is gone, or its joints were released (another definition
// loaded, the transformer cleaned), their members fail with message 226.
//
// Every member clears the object's last message and answers S_OK or the
// error code of what it reported (category "Multiaxis error"); errors reach
// the client only through that code and the thread's error information.
// Angles are in degrees. Methods are declared in slot order from 7.
#include <cstdint>

#include "compat/object/bstr.h"
#include "compat/object/dispatch.h"
#include "compat/object/guid.h"
#include "compat/object/hresult.h"
#include "compat/object/variant.h"

struct IqvlMTDJoint : qvcom::IDispatch {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{039820B1-32BB-4147-B4B5-A9973934F19B}");
  using Base = qvcom::IDispatch;

  virtual qvcom::HRESULT get_Name(qvcom::Bstr* name) = 0;
  // Renames the joint and rebuilds the chain.
  virtual qvcom::HRESULT put_Name(const qvcom::Bstr& name) = 0;
  // 1 table chain, 2 head chain, 3 base.
  virtual qvcom::HRESULT get_Location(std::int32_t* location) = 0;
  // 1-based among the axes of its type; 0 for a joint that is no axis.
  virtual qvcom::HRESULT get_TypedNumber(std::int32_t* number) = 0;
  // 0 none, 1 rigid, 2 rotary, 3 linear.
  virtual qvcom::HRESULT get_Type(std::int32_t* type) = 0;
  // Sets the type as given and rebuilds the chain.
  virtual qvcom::HRESULT put_Type(std::int32_t type) = 0;
  // The defined direction: an array of three numbers (x, y, z).
  virtual qvcom::HRESULT GetVector(qvcom::Variant* vector) = 0;
  // For an axis, or the joints "TABLE" and "GAUGE_FACE" (others: nothing):
  // the direction normalised; the chain is rebuilt unless it is zero.
  virtual qvcom::HRESULT SetVector(double x, double y, double z) = 0;
  // The defined origin, as GetVector.
  virtual qvcom::HRESULT GetOrigin(qvcom::Variant* origin) = 0;
  // For a rotary axis or "GAUGE_FACE" (others: nothing): the origin, then
  // the chain is rebuilt.
  virtual qvcom::HRESULT SetOrigin(double x, double y, double z) = 0;
  // The limits and the initial value (degrees for a rotary axis). Put only
  // for an axis, without a rebuild; each marks whether the current value
  // lies outside the new limits.
  virtual qvcom::HRESULT get_MinimumValue(double* value) = 0;
  virtual qvcom::HRESULT put_MinimumValue(double value) = 0;
  virtual qvcom::HRESULT get_InitialValue(double* value) = 0;
  virtual qvcom::HRESULT put_InitialValue(double value) = 0;
  virtual qvcom::HRESULT get_MaximumValue(double* value) = 0;
  virtual qvcom::HRESULT put_MaximumValue(double value) = 0;
  // `locale` must be a VT_DISPATCH that answers ILocaleManager; `table` is
  // the translation-file cookie. *result := 1, or 0 with message 200.
  virtual qvcom::HRESULT LinkLocale(qvcom::Variant* locale, std::int32_t table, std::int32_t* result) = 0;
};

struct IqvlMTDChain : qvcom::IDispatch {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{5DF533A7-053A-4F51-ACD8-34B2AB1F7005}");
  using Base = qvcom::IDispatch;

  // Not offered: E_NOTIMPL.
  virtual qvcom::HRESULT get__NewEnum(qvcom::IUnknown** enumerator) = 0;
  // A new joint object for the joint at the zero-based index in chain
  // order; an index outside 0 to Count − 1 fails with message 212.
  virtual qvcom::HRESULT get_Item(std::int32_t index, IqvlMTDJoint** joint) = 0;
  // A new joint object for the last joint of that name (exact,
  // case-sensitive); null, with S_OK, when none has it.
  virtual qvcom::HRESULT get_ItemByName(const qvcom::Bstr& name, IqvlMTDJoint** joint) = 0;
  // Not offered: E_NOTIMPL.
  virtual qvcom::HRESULT get_ItemByID(std::int32_t id, IqvlMTDJoint** joint) = 0;
  virtual qvcom::HRESULT get_Count(std::int32_t* count) = 0;
  // As IqvlMTDJoint::LinkLocale.
  virtual qvcom::HRESULT LinkLocale(qvcom::Variant* locale, std::int32_t table, std::int32_t* result) = 0;
};
