// TPersistent: the base of objects that can copy their state from another (Assign).
#pragma once

#include <string>

class TPersistent {
public:
  virtual ~TPersistent() = default;

  // Copies Source's state into this object. The base asks Source to AssignTo this object;
  // when neither side knows the other, raises EConvertError "Cannot assign a <source class> to
  // a <this class>" ("nil" stands for a missing source).
  virtual void Assign(const TPersistent* Source);

  // The class name as the platform reports it ("TFont", "TMVStyle", ...).
  virtual std::string ClassName() const { return "TPersistent"; }

protected:
  // Called by Assign when this object is the source; the base raises the cannot-assign error.
  virtual void AssignTo(TPersistent& Dest) const;
};
