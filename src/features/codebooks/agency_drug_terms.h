#pragma once

// The terms of the prescription searches over the drug agency's list, shared by its statements and by the list that
// the program holds of it. Each is a text to be joined into a statement.

#define REIMBURSED "COALESCE(v.uhrada_1, 0) > 0"

#define AGENCY_CONDITIONS                                                                                       \
    "(s.stav_registrace IS NULL OR s.stav_registrace = '' OR UPPER(s.stav_registrace) IN ('R', 'B', 'S')) AND " \
    "(" REIMBURSED                                                                                              \
    " OR s.dodavky_aktivni IS NULL OR TRIM(s.dodavky_aktivni) = '' OR "                                         \
    "UPPER(TRIM(s.dodavky_aktivni)) NOT IN ('0', 'N', 'NE', 'FALSE'))"

#define AGENCY_FROM "cis_sukl_lp s LEFT JOIN cis_vzp_leky v ON v.kod = s.kod_sukl"
#define AGENCY_ORDER "IF(" REIMBURSED ", 0, 1), s.nazev, s.kod_sukl"
#define PRESCRIPTION_CONDITION AGENCY_CONDITIONS " AND UPPER(COALESCE(s.typ_vydeje, 'R')) NOT IN ('H', 'W')"
#define BLUE_STRIPE_CONDITION                                                                      \
    AGENCY_CONDITIONS                                                                              \
    " AND (UPPER(COALESCE(s.typ_vydeje, '')) = 'F' OR TRIM(COALESCE(s.zavislost_skupina, '')) <> " \
    "'')"
#define BLUE_STRIPE_COUNT                                                              \
    "SELECT COUNT(*) FROM cis_sukl_lp WHERE UPPER(COALESCE(typ_vydeje, '')) = 'F' OR " \
    "TRIM(COALESCE(zavislost_skupina, '')) <> ''"
