#pragma once

class TJsonWriter;
class TfrxComponent;
class TfrxReport;

// The JSON forms of the command line's inspection commands, written as they
// are produced. A file nesting deeper than a real report ever does is
// refused with an exception before anything is written.

// The summary of a loaded prepared report (`info`).
void WriteReportSummaryJson(TJsonWriter& Json, const TfrxReport& Report);

// A built page as a tree of its objects (`dump`).
void WritePageJson(TJsonWriter& Json, const TfrxComponent& Page);
