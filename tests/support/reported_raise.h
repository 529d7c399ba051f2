// Library steps called below the public calls raise RaisedCondition and
// leave the report to the public call that catches it. A test or probe
// that drives such steps directly, and expects the process to end with the
// report, runs them through here: the condition is reported the way a
// public call reports it, and the process ends with status 1.
#pragma once

#include "console_unit.h"
#include "errors.h"
#include "process.h"
#include "record_unit.h"

// The unit drops what it had not written, as the statement's own unit does
// before its report.
template <typename Steps>
void report_raised_conditions(RecordUnit& unit, Steps steps)
{
    try {
        steps();
    } catch (const RaisedCondition& condition) {
        unit.reset_after_report();
        report_and_end(condition, unit.report_name());
    }
}

// Steps that use no unit of their own: the report names unit_name, or no
// unit when it is null.
template <typename Steps>
void report_raised_conditions(const char* unit_name, Steps steps)
{
    try {
        steps();
    } catch (const RaisedCondition& condition) {
        report_and_end(condition, unit_name);
    }
}
