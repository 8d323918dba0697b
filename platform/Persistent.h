// TPersistent: the base of objects that can copy their state from another (Assign) and that
// component streams can write and read (their published properties, DefineProperties).
#pragma once

#include <string>

class TFiler;
class TTypeInfo;

class TPersistent {
public:
  virtual ~TPersistent() = default;

  // Copies Source's state into this object. The base asks Source to AssignTo this object;
  // when neither side knows the other, raises EConvertError "Cannot assign a <source class> to
  // a <this class>" ("nil" stands for a missing source).
  virtual void Assign(const TPersistent* Source);

  // The class name as the platform reports it ("TFont", "TMVStyle", ...).
  virtual std::string ClassName() const { return "TPersistent"; }

  // The published properties of this object's class (platform/PropertyRegistry.h). A class
  // that publishes properties overrides this to return its own StaticType(); one that does not
  // answers its nearest ancestor's, as run-time type information would.
  virtual const TTypeInfo& Type() const;
  static const TTypeInfo& StaticType();

  // Lets the object stream data that are not published properties: it calls
  // Filer.DefineProperty / DefineBinaryProperty for each (platform/ComponentStream.h). The
  // base defines nothing.
  virtual void DefineProperties(TFiler& Filer);

  // The object that owns this one for naming purposes (a collection for its items); none here.
  virtual TPersistent* GetOwner() const { return nullptr; }

protected:
  // Called by Assign when this object is the source; the base raises the cannot-assign error.
  virtual void AssignTo(TPersistent& Dest) const;
};
