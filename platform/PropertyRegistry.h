// The property registry: for each streamable class, its published properties in declared order
// (inherited ones first) with kind, getter, setter, declared default and stored-test. It stands
// in for run-time type information: component streams, and undoable changes by property name,
// get and set values through it.
//
// A class describes itself once and answers its description from Type():
//
//   class TBorder : public TPersistent {
//   public:
//     std::string ClassName() const override { return "TBorder"; }
//     const TTypeInfo& Type() const override { return StaticType(); }
//     static const TTypeInfo& StaticType() {
//       return mvx::DefineType<TBorder, TPersistent>("TBorder", [](auto& B) {
//         B.Integer("Width", &TBorder::Width, &TBorder::SetWidth, 1);      // default 1
//         B.Color("Color", &TBorder::Color, &TBorder::SetColor, clNone);
//         B.Enumeration("Style", {"bsNone", "bsSingle"}, &TBorder::Style, &TBorder::SetStyle, 0);
//       });
//     }
//     ...
//   };
//
// Properties without a default are always written; a stored-test is set on the returned
// TPropInfo (P.Stored = ...). Owned objects (B.Object) stream their properties under dotted
// names; collections (B.Collection) stream their items.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/IntegerIdents.h"
#include "platform/Persistent.h"
#include "platform/Types.h"

enum TPropKind {
  pkInteger,      // signed or unsigned, 8, 16 or 32 bits
  pkEnumeration,  // ordinal with literal names
  pkSet,          // bit N = element N, element names
  pkBoolean,
  pkColor,       // an integer written as a colour identifier where one exists
  pkString,      // byte string
  pkWideString,  // UTF-16 string
  pkClass,       // a persistent object owned by the instance; its properties are streamed
  pkCollection,  // a TCollection owned by the instance; streamed with its items
};

struct TPropInfo {
  std::string Name;
  TPropKind Kind = pkInteger;
  // Storage of an ordinal: 1, 2 or 4 bytes, signed or not. Set values hold their bits.
  int OrdSize = 4;
  bool OrdSigned = true;
  // Enumeration literals or set element names, in ordinal order.
  std::vector<std::string> Names;
  // The declared default of an ordinal; none means "always stored".
  std::optional<int64_t> Default;
  // Integer types whose values have names (colours, character sets, cursors): a value with a
  // name is written as that identifier, and either form is read.
  bool (*IntToIdent)(int64_t Value, std::string& Ident) = nullptr;
  bool (*IdentToInt)(const std::string& Ident, int64_t& Value) = nullptr;

  std::function<int64_t(const TPersistent&)> GetOrd;
  std::function<void(TPersistent&, int64_t)> SetOrd;
  std::function<AnsiString(const TPersistent&)> GetStr;
  std::function<void(TPersistent&, const AnsiString&)> SetStr;
  std::function<WideString(const TPersistent&)> GetWideStr;
  std::function<void(TPersistent&, const WideString&)> SetWideStr;
  // pkClass, pkCollection: the owned object (may be none).
  std::function<TPersistent*(const TPersistent&)> GetObject;
  // The stored-test; empty means stored.
  std::function<bool(const TPersistent&)> Stored;

  bool IsOrdinal() const {
    return Kind == pkInteger || Kind == pkEnumeration || Kind == pkSet || Kind == pkBoolean ||
           Kind == pkColor;
  }
  // Sign- or zero-extends Value from the storage size.
  int64_t Normalize(int64_t Value) const;
};

// One class: its name, its parent, its own published properties and, for a class that can be
// created by name, its factory.
class TTypeInfo {
public:
  std::string Name;
  const TTypeInfo* Parent = nullptr;
  std::vector<TPropInfo> Properties;
  std::function<std::unique_ptr<TPersistent>()> Create;

  // True for this class and its descendants of the class named Base (compared ignoring case).
  bool InheritsFrom(const std::string& Base) const;
  // Every published property, inherited ones first, each class's in declared order.
  std::vector<const TPropInfo*> AllProperties() const;
  // The property of that name (ignoring case), inherited ones included; none when unknown.
  const TPropInfo* FindProperty(const std::string& PropName) const;
};

namespace mvx {

// Case-insensitive comparison of identifiers (ASCII), as the platform compares names.
bool SameIdent(const std::string& A, const std::string& B);

// Every type made by DefineType, by name. The registry is filled on first use of each class's
// StaticType() and never emptied: the entries are read-only descriptions of classes. AddType
// raises EInvalidOperation when a second class claims a name already described.
const TTypeInfo* FindType(const std::string& Name);
const TTypeInfo& AddType(std::unique_ptr<TTypeInfo> Info);

template <class T> class TTypeBuilder {
public:
  explicit TTypeBuilder(TTypeInfo& Info) : FInfo(Info) {}

  // An integer property. Get is a const member function (or a callable taking const T&),
  // Set a member function taking the value (or a callable taking T& and the value).
  template <class G, class S>
  TPropInfo& Integer(std::string Name, G Get, S Set,
                     std::optional<int64_t> Default = std::nullopt) {
    TPropInfo& P = AddOrdinal(std::move(Name), pkInteger, Get, Set, Default);
    using R = std::decay_t<std::invoke_result_t<G, const T&>>;
    P.OrdSize = int(sizeof(R));
    P.OrdSigned = std::is_signed_v<R>;
    return P;
  }
  template <class G, class S>
  TPropInfo& Color(std::string Name, G Get, S Set, std::optional<int64_t> Default = std::nullopt) {
    TPropInfo& P = AddOrdinal(std::move(Name), pkColor, Get, Set, Default);
    P.IntToIdent = ColorValueToIdent;
    P.IdentToInt = IdentToColorValue;
    return P;
  }
  // A font character set (TFontCharset, 8 bits): "DEFAULT_CHARSET", "RUSSIAN_CHARSET", ...
  template <class G, class S>
  TPropInfo& Charset(std::string Name, G Get, S Set,
                     std::optional<int64_t> Default = std::nullopt) {
    TPropInfo& P = Integer(std::move(Name), Get, Set, Default);
    P.IntToIdent = CharsetToIdent;
    P.IdentToInt = IdentToCharset;
    return P;
  }
  // A mouse cursor (TCursor, 16 bits signed): "crHandPoint", "crDefault", ...
  template <class G, class S>
  TPropInfo& Cursor(std::string Name, G Get, S Set, std::optional<int64_t> Default = std::nullopt) {
    TPropInfo& P = Integer(std::move(Name), Get, Set, Default);
    P.IntToIdent = CursorToIdent;
    P.IdentToInt = IdentToCursor;
    return P;
  }
  template <class G, class S>
  TPropInfo& Boolean(std::string Name, G Get, S Set, std::optional<bool> Default = std::nullopt) {
    std::optional<int64_t> D;
    if (Default)
      D = *Default ? 1 : 0;
    TPropInfo& P = AddOrdinal(std::move(Name), pkBoolean, Get, Set, D);
    P.OrdSize = 1;
    P.OrdSigned = false;
    P.Names = {"False", "True"};
    return P;
  }
  template <class G, class S>
  TPropInfo& Enumeration(std::string Name, std::vector<std::string> Literals, G Get, S Set,
                         std::optional<int64_t> Default = std::nullopt) {
    TPropInfo& P = AddOrdinal(std::move(Name), pkEnumeration, Get, Set, Default);
    P.OrdSize = Literals.size() <= 256 ? 1 : 2;
    P.OrdSigned = false;
    P.Names = std::move(Literals);
    return P;
  }
  // A set: the getter answers a TSet<E> (platform/Set.h) or the bits as an integer (bit N =
  // element N); the setter takes the same.
  template <class G, class S>
  TPropInfo& Set(std::string Name, std::vector<std::string> Elements, G Get, S Set,
                 std::optional<int64_t> Default = std::nullopt) {
    TPropInfo& P = Add(std::move(Name), pkSet);
    P.Default = Default;
    P.GetOrd = [Get](const TPersistent& O) -> int64_t {
      const auto Value = std::invoke(Get, Self(O));
      if constexpr (requires { Value.ToBits(); })
        return int64_t(Value.ToBits());
      else
        return int64_t(Value);
    };
    P.SetOrd = [Set](TPersistent& O, int64_t V) {
      using A = std::decay_t<typename ArgOf<S>::Type>;
      if constexpr (requires { A::FromBits(uint64_t(0)); })
        std::invoke(Set, Self(O), A::FromBits(uint64_t(V)));
      else
        std::invoke(Set, Self(O), static_cast<A>(V));
    };
    P.OrdSize = Elements.size() <= 8 ? 1 : Elements.size() <= 16 ? 2 : 4;
    P.OrdSigned = false;
    P.Names = std::move(Elements);
    return P;
  }
  template <class G, class S> TPropInfo& String(std::string Name, G Get, S Set) {
    TPropInfo& P = Add(std::move(Name), pkString);
    P.GetStr = [Get](const TPersistent& O) { return AnsiString(std::invoke(Get, Self(O))); };
    P.SetStr = [Set](TPersistent& O, const AnsiString& V) { std::invoke(Set, Self(O), V); };
    return P;
  }
  template <class G, class S> TPropInfo& WideStr(std::string Name, G Get, S Set) {
    TPropInfo& P = Add(std::move(Name), pkWideString);
    P.GetWideStr = [Get](const TPersistent& O) { return WideString(std::invoke(Get, Self(O))); };
    P.SetWideStr = [Set](TPersistent& O, const WideString& V) { std::invoke(Set, Self(O), V); };
    return P;
  }
  // An owned persistent object (pkClass) or collection (pkCollection); the getter answers a
  // pointer to it. Streams read into the existing object.
  template <class G> TPropInfo& Object(std::string Name, G Get, TPropKind Kind = pkClass) {
    TPropInfo& P = Add(std::move(Name), Kind);
    P.GetObject = [Get](const TPersistent& O) -> TPersistent* {
      return static_cast<TPersistent*>(std::invoke(Get, Self(O)));
    };
    return P;
  }
  template <class G> TPropInfo& Collection(std::string Name, G Get) {
    return Object(std::move(Name), Get, pkCollection);
  }

private:
  static const T& Self(const TPersistent& O) { return static_cast<const T&>(O); }
  static T& Self(TPersistent& O) { return static_cast<T&>(O); }

  TPropInfo& Add(std::string Name, TPropKind Kind) {
    FInfo.Properties.emplace_back();
    TPropInfo& P = FInfo.Properties.back();
    P.Name = std::move(Name);
    P.Kind = Kind;
    return P;
  }
  template <class G, class S>
  TPropInfo& AddOrdinal(std::string Name, TPropKind Kind, G Get, S Set,
                        std::optional<int64_t> Default) {
    TPropInfo& P = Add(std::move(Name), Kind);
    P.Default = Default;
    P.GetOrd = [Get](const TPersistent& O) { return int64_t(std::invoke(Get, Self(O))); };
    P.SetOrd = [Set](TPersistent& O, int64_t V) {
      using A = std::decay_t<typename ArgOf<S>::Type>;
      std::invoke(Set, Self(O), static_cast<A>(V));
    };
    return P;
  }

  // The value type a setter takes: member function pointers and callables (T&, value).
  template <class S, class = void> struct ArgOf;
  template <class C, class A> struct ArgOf<void (C::*)(A)> { using Type = A; };
  template <class C, class A> struct ArgOf<void (C::*)(A) noexcept> { using Type = A; };
  template <class F>
  struct ArgOf<F, std::void_t<decltype(&F::operator())>> : ArgOf<decltype(&F::operator())> {};
  template <class C, class R, class O, class A> struct ArgOf<R (C::*)(O, A) const> {
    using Type = A;
  };
  template <class R, class O, class A> struct ArgOf<R (*)(O, A)> { using Type = A; };

  TTypeInfo& FInfo;
};

// Makes (on first call) and returns the type of T, named Name, child of Base's StaticType()
// (Base void for the root). Describe is called once with a TTypeBuilder<T>. A T that can be
// default-constructed gets a factory, so that the class registry can create it by name.
template <class T, class Base, class D> const TTypeInfo& DefineType(const char* Name, D Describe) {
  static const TTypeInfo& Info = [&]() -> const TTypeInfo& {
    auto New = std::make_unique<TTypeInfo>();
    New->Name = Name;
    if constexpr (!std::is_void_v<Base>)
      New->Parent = &Base::StaticType();
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      New->Create = [] { return std::unique_ptr<TPersistent>(new T()); };
    TTypeBuilder<T> Builder(*New);
    Describe(Builder);
    return AddType(std::move(New));
  }();
  return Info;
}

}  // namespace mvx

// Getting and setting published properties by name (inherited ones included, names compared
// ignoring case). An unknown name raises EPropertyError "Property <name> does not exist"; a
// property of another kind, or an enumeration ordinal without a literal, raises
// EPropertyError "Invalid property value". Ordinals are cut to the property's storage size.
const TPropInfo* GetPropInfo(const TPersistent& Instance, const std::string& PropName);
const TPropInfo& FindPropInfo(const TPersistent& Instance, const std::string& PropName);
int64_t GetOrdProp(const TPersistent& Instance, const std::string& PropName);
void SetOrdProp(TPersistent& Instance, const std::string& PropName, int64_t Value);
AnsiString GetStrProp(const TPersistent& Instance, const std::string& PropName);
void SetStrProp(TPersistent& Instance, const std::string& PropName, const AnsiString& Value);
WideString GetWideStrProp(const TPersistent& Instance, const std::string& PropName);
void SetWideStrProp(TPersistent& Instance, const std::string& PropName, const WideString& Value);
TPersistent* GetObjectProp(const TPersistent& Instance, const std::string& PropName);
// The literal name of an enumeration (or boolean) property's value; sets by literal name.
std::string GetEnumProp(const TPersistent& Instance, const std::string& PropName);
void SetEnumProp(TPersistent& Instance, const std::string& PropName, const std::string& Literal);

// Whether a property's stored-test says it is stored.
bool IsStoredProp(const TPersistent& Instance, const TPropInfo& Prop);
// Whether the property holds its default (ordinals: the declared default; strings: empty),
// so that a writer leaves it out. Class-valued properties are never "default".
bool IsDefaultPropValue(const TPersistent& Instance, const TPropInfo& Prop);
