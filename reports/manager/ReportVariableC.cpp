/*
 * Keeps the four texts as given, unchecked, so empty ones are accepted.
 */
#include "manager/ReportVariableC.h"

ReportVariableC::ReportVariableC(const PString& name, const PString& caption, const PString& unit,
                                 const PString& source)
    : name_(name), caption_(caption), unit_(unit), source_(source) {}
