/*
 * Loads a named interface file through Nib; the header's template overload casts the result and
 * gives null on a type mismatch.
 */
#include "PathTools.h"

#include "Nib.h"

QWidget* PathTools::initUCViewWithNibName(const QString& name) { return Nib::instantiate(name); }
