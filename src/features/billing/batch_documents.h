/*
 * Defines a document of a batch and the kinds of lines that hang on it. Each record lists its
 * fields in `describe`, in the order in which its SELECT in load_batch_documents gives the
 * columns. Lines are read apart from the documents and carry `document_id`, by which they are put
 * into the lists that the document owns. Dates and amounts of money are held as text already
 * formatted by the database, so they are fit to show or write but not to sort or add up as they
 * stand.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/db.h"
#include "records/record.h"

// The documents of one batch with their lines, as the detail shows them and the batch file writes them.
namespace talvoran::billing {

// One procedure done, as day.month.year, code and count. The name is looked up by the code on each
// load and is empty when the codebook does not know it.
struct BillingDocumentProcedure {
    std::int64_t id = 0;
    // Decides which document the line goes to. `distribute` reads this member by name in every
    // line type it is given, so a new kind of line needs it too.
    std::int64_t document_id = 0;
    std::string date;
    std::string code;
    std::string name;
    std::int32_t count = 0;
    std::string specialty;
    // A line without points in the database reads as 0, so the two cases cannot be told apart
    // here.
    std::int64_t points = 0;
    std::string diagnosis;
    std::string insured_number;
    std::string quadrant;
    std::string tooth;

    // Keep these entries in step with procedure_select: a field added here needs its column there.
    void describe(Fields& f) {
        f.field("id", id);
        f.field("documentId", document_id);
        f.field("date", date);
        f.field("code", code);
        f.field("name", name);
        f.field("count", count);
        f.field("specialty", specialty);
        f.field("points", points);
        f.field("diagnosis", diagnosis);
        f.field("insuredNumber", insured_number);
        f.field("quadrant", quadrant);
        f.field("tooth", tooth);
    }
};

// One item charged on a document. Its name may come from any of four codebooks, and the record
// does not say which one.
struct BillingDocumentZulpItem {
    std::int64_t id = 0;
    std::int64_t document_id = 0;
    std::string date;
    std::string group_code;
    std::string item_code;
    std::string item_name;
    // Decimal text as the database writes it, and "1.000" when the column is NULL; text avoids the
    // rounding of a binary fraction.
    std::string quantity;
    std::string reimbursement_kc;
    std::string increased_reimbursement;
    std::string diagnosis;
    std::string quadrant;
    std::string tooth;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("documentId", document_id);
        f.field("date", date);
        f.field("groupCode", group_code);
        f.field("itemCode", item_code);
        f.field("itemName", item_name);
        f.field("quantity", quantity);
        f.field("reimbursementKc", reimbursement_kc);
        f.field("increasedReimbursement", increased_reimbursement);
        f.field("diagnosis", diagnosis);
        f.field("quadrant", quadrant);
        f.field("tooth", tooth);
    }
};

// One trip of a transport document, with the place it starts from and the place it goes to.
// Missing parts of an address are empty strings.
struct BillingDocumentTransport {
    std::int64_t id = 0;
    std::int64_t document_id = 0;
    std::string date;
    std::int32_t km = 0;
    std::string insured_number;
    // Belongs to this line alone and is empty when the line names none; the code for the whole
    // document is `insurance_code` in BillingBatchDocument.
    std::string other_insurance_code;
    std::string reimbursement_code;
    std::string from_city;
    std::string from_street;
    std::string from_zip;
    std::string to_city;
    std::string to_street;
    std::string to_zip;
    std::string price_kc;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("documentId", document_id);
        f.field("date", date);
        f.field("km", km);
        f.field("insuredNumber", insured_number);
        f.field("otherInsuranceCode", other_insurance_code);
        f.field("reimbursementCode", reimbursement_code);
        f.field("fromCity", from_city);
        f.field("fromStreet", from_street);
        f.field("fromZip", from_zip);
        f.field("toCity", to_city);
        f.field("toStreet", to_street);
        f.field("toZip", to_zip);
        f.field("priceKc", price_kc);
    }
};

// One registered person on a document. The name is stored on the line itself, unlike
// `patient_name` of a document, which is looked up among the patients.
struct BillingDocumentRegistration {
    std::int64_t id = 0;
    std::int64_t document_id = 0;
    // First sorting key of the list; lines with the same number follow their id.
    std::int32_t row_order = 0;
    std::string insured_number;
    std::string last_name;
    std::string first_name;
    std::string registration_date;
    std::string capitation_price_kc;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("documentId", document_id);
        f.field("rowOrder", row_order);
        f.field("insuredNumber", insured_number);
        f.field("lastName", last_name);
        f.field("firstName", first_name);
        f.field("registrationDate", registration_date);
        f.field("capitationPriceKc", capitation_price_kc);
    }
};

/// Read from a G line, and never sent as such: the document lists the codes alone.
struct BillingDocumentDiagnosis {
    // Needed only to find the document; it is dropped with this record once the code has been
    // copied.
    std::int64_t document_id = 0;
    std::string code;

    void describe(Fields& f) {
        f.field("documentId", document_id);
        f.field("code", code);
    }
};

// One document with everything that hangs on it. The plain fields come from the document's own
// row, while the lists start empty and are filled afterwards by load_batch_documents. The lines
// are held by value, so copying a document copies all of them.
struct BillingBatchDocument {
    std::int64_t id = 0;
    // The id that the caller asked for, bound into the statement rather than read from the row.
    std::int64_t batch_id = 0;
    std::string source_table;
    // Reads as "A" when the column is NULL. It also settles the order of documents with the same
    // `order_in_batch`: of an E and a P both at 3, the E comes first.
    std::string sentence_type;
    std::int64_t document_number = 0;
    std::int32_t sheet_number = 0;
    std::int32_t sheet_count = 0;
    std::int32_t order_in_batch = 0;
    std::string insurance_code;
    std::string icp;
    std::string variable_symbol;
    std::string specialty_code;
    std::string insured_number;
    // Last name, a space and first name of the patient whose number equals `insured_number`
    // without its slash; empty when no patient matches.
    std::string patient_name;
    std::string primary_diagnosis;
    // Looked up under the code as stored and also with a dot after the third character, so J069
    // finds the entry J06.9 as well. Empty when neither form is in the codebook.
    std::string primary_diagnosis_name;
    std::string requester_icp;
    std::string requester_vs;
    std::string requester_specialty;
    std::string request_date;
    std::string transport_code;
    std::string transport_flat_kc;
    // Year and month stay unset when the column is NULL, so a document without a registration
    // period is not mistaken for one with the value 0.
    std::optional<std::int32_t> registration_year;
    std::optional<std::int32_t> registration_month;
    std::string total_price_kc;
    std::int64_t total_points = 0;
    std::vector<BillingDocumentProcedure> procedures;
    std::vector<std::string> secondary_diagnoses;
    std::vector<BillingDocumentZulpItem> zulp_items;
    std::vector<BillingDocumentTransport> transport_rows;
    std::vector<BillingDocumentRegistration> registration_rows;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("batchId", batch_id);
        f.field("sourceTable", source_table);
        f.field("sentenceType", sentence_type);
        f.field("documentNumber", document_number);
        f.field("sheetNumber", sheet_number);
        f.field("sheetCount", sheet_count);
        f.field("orderInBatch", order_in_batch);
        f.field("insuranceCode", insurance_code);
        f.field("icp", icp);
        f.field("variableSymbol", variable_symbol);
        f.field("specialtyCode", specialty_code);
        f.field("insuredNumber", insured_number);
        f.field("patientName", patient_name);
        f.field("primaryDiagnosis", primary_diagnosis);
        f.field("primaryDiagnosisName", primary_diagnosis_name);
        f.field("requesterIcp", requester_icp);
        f.field("requesterVs", requester_vs);
        f.field("requesterSpecialty", requester_specialty);
        f.field("requestDate", request_date);
        f.field("transportCode", transport_code);
        f.field("transportFlatKc", transport_flat_kc);
        f.field("registrationYear", registration_year);
        f.field("registrationMonth", registration_month);
        f.field("totalPriceKc", total_price_kc);
        f.field("totalPoints", total_points);
        // The lists have no column in document_select, as they are filled from statements of their
        // own; `no_column` marks that, and a further list would need it too.
        f.field("procedures", procedures).no_column();
        f.field("secondaryDiagnoses", secondary_diagnoses).no_column();
        f.field("zulpItems", zulp_items).no_column();
        f.field("transportRows", transport_rows).no_column();
        f.field("registrationRows", registration_rows).no_column();
    }
};

/// Six statements, whatever the number of documents; fails with "Chyba čtení dokladů dávky: " and the cause.
std::vector<BillingBatchDocument> load_batch_documents(const Db& db, std::int64_t batch_id);

}  // namespace talvoran::billing
