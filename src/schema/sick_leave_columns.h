#pragma once

#include "db/db.h"

namespace talvoran {

/// The late columns of sick-leave certificates and laboratory results, for a database that the migrations made
/// before they had them, and the codebooks below. Runs once per connected database.
void ensure_sick_leave_columns(const Db& db);
/// The two social-security codebooks, and the reasons of older certificates. Call it before reading or writing a
/// certificate; it runs once per connected database.
void ensure_sick_leave_codebooks(const Db& db);

}  // namespace talvoran
