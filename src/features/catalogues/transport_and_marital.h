/*
 * Holds the two records that the codebook getters fill and the interface receives. Each record's
 * describe lists its fields under the camelCase names used outside, in the same order as the
 * columns of the getter's select. A field added to one must therefore be added to the other at the
 * same place.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/call.h"
#include "records/record.h"

// Two codebooks that the interface only reads: the insurers' transport codes and the marital statuses.
namespace talvoran::catalogues {

// Points and price are text, so that a stored 0 or NULL can be shown as an empty cell instead of a
// zero.
struct TransportCode {
    std::string code;
    std::string name;
    std::string description;
    std::string points;
    std::string price_kc;
    // The select gives 36 where none is stored; the 0 here is only the value before a row is read.
    std::int64_t document_number = 0;
    std::string pvkm;
    std::string pvkc;
    std::string vakm;
    std::string vakc;
    std::string smsaz;
    std::string smbod;
    std::string smpau;
    std::string smpmn;
    std::int64_t minuh = 0;
    std::int64_t max_km = 0;

    void describe(Fields& f) {
        f.field("code", code);
        f.field("name", name);
        f.field("description", description);
        f.field("points", points);
        f.field("priceKc", price_kc);
        f.field("documentNumber", document_number);
        f.field("pvkm", pvkm);
        f.field("pvkc", pvkc);
        f.field("vakm", vakm);
        f.field("vakc", vakc);
        f.field("smsaz", smsaz);
        f.field("smbod", smbod);
        f.field("smpau", smpau);
        f.field("smpmn", smpmn);
        f.field("minuh", minuh);
        f.field("maxKm", max_km);
    }
};

struct MaritalStatus {
    std::string code;
    std::string description;
    std::string short_name;
    // A NULL order reads as 0 here, but the query sorts by the stored column, where MySQL puts
    // NULL before 0.
    std::int64_t sort_order = 0;
    std::string valid_from;
    std::string valid_to;

    void describe(Fields& f) {
        f.field("code", code);
        f.field("description", description);
        f.field("shortName", short_name);
        f.field("sortOrder", sort_order);
        f.field("validFrom", valid_from);
        f.field("validTo", valid_to);
    }
};

// Both getters may write before they read, since they refill an emptied codebook.
std::vector<TransportCode> get_transport_codes(Call& call);
std::vector<MaritalStatus> get_marital_statuses(Call& call);

}  // namespace talvoran::catalogues
