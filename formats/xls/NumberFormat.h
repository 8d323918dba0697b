// Number format codes ("0.00", "#,##0", "0%", "YYYY-MM-DD", "General" ...): the text a number
// shows under one.
#pragma once

#include <string>

// The number as the format code shows it. Serial numbers of dates count days from 1899-12-30,
// or from 1904-01-01 when Date1904 is set. Codes this program cannot read show as General.
std::string FormatNumber(double Value, const std::string& Code, bool Date1904);
// The General format: up to 15 significant digits, scientific outside 1E-10 .. 1E+16.
std::string FormatGeneral(double Value);
// Whether the code formats dates or times.
bool IsDateFormat(const std::string& Code);
