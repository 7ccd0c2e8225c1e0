/*
 * Declares the plain records that carry print data between the interface and the printing side,
 * plus a record listing the system's printers. Each struct holds its values in public members and
 * pairs them with their outside keys in `describe`, through which `Fields` reaches them. A
 * prescription holds a list of items and a visit report a list of labelled blocks, each element
 * being described by its own struct. The prescription asks for every key, whereas the visit report
 * asks for one and lets the others be absent.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/record.h"

// The two print jobs, as the interface sends them and as the print program reads them from its job file. Every text
// arrives formatted; nothing here is checked or converted.
namespace talvoran::printing {

// One entry of a prescription's `items`. All nine keys are required, so a text that does not apply
// must still be sent, as an empty string.
struct DirectPrintItemInput {
    std::string code_sukl;
    std::string group_code;
    std::string name;
    std::string supplement;
    std::string quantity_formatted;
    std::string dosage_ds;
    std::string diagnosis;
    std::string dont_substitute_note;
    // Initialised because a plain `bool` would otherwise start with an indeterminate value; the
    // strings start empty by themselves.
    bool is_iplp = false;

    // Not const, and hands over the members themselves, so one list of pairs can serve for filling
    // the struct as well as for reading it. A member that is not listed here exists in the program
    // but does not travel.
    void describe(Fields& f) {
        f.record("DirectPrintItemInput");
        f.required("codeSukl", code_sukl);
        f.required("groupCode", group_code);
        f.required("name", name);
        f.required("supplement", supplement);
        f.required("quantityFormatted", quantity_formatted);
        f.required("dosageDs", dosage_ds);
        f.required("diagnosis", diagnosis);
        f.required("dontSubstituteNote", dont_substitute_note);
        f.required("isIplp", is_iplp);
    }
};

// One prescription job: printer, layout choices, workplace, patient, doctor and items. Since every
// member is required, adding one here means that all senders must supply its key from the same
// moment.
struct DirectPrintPrescriptionInput {
    std::string printer_name;
    std::string paper_size;
    std::string visual_template;
    std::string print_mode;
    // The flags travel even when false, as their keys are required; the initial values matter for
    // a struct built in code.
    bool is_poukaz = false;
    bool preprinted_form_only = false;
    bool show_diagnosis_on_paper = false;
    bool blue_stripe = false;
    std::string document_header_title;
    std::string workplace_title;
    std::string workplace_icz;
    std::string workplace_icp;
    std::string workplace_specialty;
    std::string stamp_text;
    std::string insurance_code;
    std::string patient_surname_first;
    // Kept as text, so leading zeros and a separator survive.
    std::string patient_birth_number;
    std::string patient_birth_date;
    std::string patient_street;
    std::string patient_city;
    std::string patient_zip;
    std::string patient_phone;
    std::string primary_reimbursement;
    std::string primary_diagnosis;
    // A text, unlike `repeats` below, which is a number: a sender has to keep the two kinds apart.
    std::string validity_days;
    std::int32_t repeats = 0;
    std::string issue_date;
    std::string issue_time;
    std::string doctor_full_name;
    std::string doctor_phone;
    std::string paper_reason;
    std::string barcode_value;
    std::string poukaz_extra_text;
    // Only the key is required. No least number of items is set here, so an empty list is still a
    // complete record.
    std::vector<DirectPrintItemInput> items;

    // The quoted keys are the contract with the sender, the member names are not: renaming
    // `paper_size` changes nothing outside, while changing "paperSize" breaks a sender that still
    // uses the old key.
    void describe(Fields& f) {
        f.record("DirectPrintPrescriptionInput");
        f.required("printerName", printer_name);
        f.required("paperSize", paper_size);
        f.required("visualTemplate", visual_template);
        f.required("printMode", print_mode);
        f.required("isPoukaz", is_poukaz);
        f.required("preprintedFormOnly", preprinted_form_only);
        f.required("showDiagnosisOnPaper", show_diagnosis_on_paper);
        f.required("blueStripe", blue_stripe);
        f.required("documentHeaderTitle", document_header_title);
        f.required("workplaceTitle", workplace_title);
        f.required("workplaceIcz", workplace_icz);
        f.required("workplaceIcp", workplace_icp);
        f.required("workplaceSpecialty", workplace_specialty);
        f.required("stampText", stamp_text);
        f.required("insuranceCode", insurance_code);
        f.required("patientSurnameFirst", patient_surname_first);
        f.required("patientBirthNumber", patient_birth_number);
        f.required("patientBirthDate", patient_birth_date);
        f.required("patientStreet", patient_street);
        f.required("patientCity", patient_city);
        f.required("patientZip", patient_zip);
        f.required("patientPhone", patient_phone);
        f.required("primaryReimbursement", primary_reimbursement);
        f.required("primaryDiagnosis", primary_diagnosis);
        f.required("validityDays", validity_days);
        f.required("repeats", repeats);
        f.required("issueDate", issue_date);
        f.required("issueTime", issue_time);
        f.required("doctorFullName", doctor_full_name);
        f.required("doctorPhone", doctor_phone);
        f.required("paperReason", paper_reason);
        f.required("barcodeValue", barcode_value);
        f.required("poukazExtraText", poukaz_extra_text);
        f.required("items", items);
    }
};

// A caption with its text, used in `parere_blocks`. Both keys are defaulted, so a block may come
// with just one of them.
struct DirectPrintVisitLabeledBlock {
    std::string label;
    std::string value;

    void describe(Fields& f) {
        f.record("DirectPrintVisitLabeledBlock");
        f.defaulted("label", label);
        f.defaulted("value", value);
    }
};

// One record covers the header, the visit, the lists of lines and the `zs_` group. A sender fills
// what its report uses and leaves out the rest. A new member should be defaulted too, or a sender
// that does not know it would lack a required key.
struct DirectPrintVisitReportInput {
    std::string printer_name;
    std::int32_t report_id = 0;
    std::string report_title;
    std::string workplace_line1;
    std::string workplace_line2;
    std::string workplace_line3;
    std::string workplace_phone;
    std::string workplace_one_line;
    std::string workplace_v_meste;
    std::string patient_full_label;
    std::string patient_given_first;
    std::string patient_birth_date;
    std::string patient_rc;
    std::string patient_residence;
    std::string insurance_code;
    std::string diagnosis_code;
    std::string doctor_name;
    std::string recipient_pro;
    std::string report_date;
    std::string report_time;
    std::string report_content;
    std::int32_t start_row_number = 0;
    std::string visit_date;
    std::string visit_time;
    std::string visit_dekurz_text;
    std::string visit_finding_text;
    // One string per line, unlike the visit texts above, which are single strings; an empty list
    // means no lines.
    std::vector<std::string> diagnoses_lines;
    std::vector<std::string> procedures_lines;
    std::vector<std::string> zulp_lines;
    std::string current_date_time_str;
    std::vector<DirectPrintVisitLabeledBlock> parere_blocks;
    // The `zs_` members are texts throughout, weight and height included, so a blank can be told
    // from a zero.
    std::string zs_adresat;
    std::string zs_prohlidka;
    std::string zs_delivery_address;
    std::string zs_oa_no;
    std::string zs_subj;
    std::string zs_sobestacnost;
    std::string zs_pomoc_sobestacnost;
    std::string zs_pomoc_pece;
    std::string zs_osetrovani;
    std::string zs_weight;
    std::string zs_height;
    std::string zs_klinicky_nalez;
    std::string zs_soucasna_terapie;
    std::string zs_dg_souhrn;
    std::string zs_funkcni_postizeni;
    std::string zs_prilohy;
    std::string zs_date;

    void describe(Fields& f) {
        f.record("DirectPrintVisitReportInput");
        f.defaulted("printerName", printer_name);
        // Required, unlike the other keys here: the member's initial 0 could otherwise pass for a
        // report id when the sender left it out.
        f.required("reportId", report_id);
        f.defaulted("reportTitle", report_title);
        f.defaulted("workplaceLine1", workplace_line1);
        f.defaulted("workplaceLine2", workplace_line2);
        f.defaulted("workplaceLine3", workplace_line3);
        f.defaulted("workplacePhone", workplace_phone);
        f.defaulted("workplaceOneLine", workplace_one_line);
        // The keys are the member names in camel case with the underscores dropped, also around a
        // single letter: `workplace_v_meste` becomes "workplaceVMeste".
        f.defaulted("workplaceVMeste", workplace_v_meste);
        f.defaulted("patientFullLabel", patient_full_label);
        f.defaulted("patientGivenFirst", patient_given_first);
        f.defaulted("patientBirthDate", patient_birth_date);
        f.defaulted("patientRc", patient_rc);
        f.defaulted("patientResidence", patient_residence);
        f.defaulted("insuranceCode", insurance_code);
        f.defaulted("diagnosisCode", diagnosis_code);
        f.defaulted("doctorName", doctor_name);
        f.defaulted("recipientPro", recipient_pro);
        f.defaulted("reportDate", report_date);
        f.defaulted("reportTime", report_time);
        f.defaulted("reportContent", report_content);
        f.defaulted("startRowNumber", start_row_number);
        f.defaulted("visitDate", visit_date);
        f.defaulted("visitTime", visit_time);
        f.defaulted("visitDekurzText", visit_dekurz_text);
        f.defaulted("visitFindingText", visit_finding_text);
        f.defaulted("diagnosesLines", diagnoses_lines);
        f.defaulted("proceduresLines", procedures_lines);
        f.defaulted("zulpLines", zulp_lines);
        f.defaulted("currentDateTimeStr", current_date_time_str);
        f.defaulted("parereBlocks", parere_blocks);
        f.defaulted("zsAdresat", zs_adresat);
        f.defaulted("zsProhlidka", zs_prohlidka);
        f.defaulted("zsDeliveryAddress", zs_delivery_address);
        f.defaulted("zsOaNo", zs_oa_no);
        f.defaulted("zsSubj", zs_subj);
        f.defaulted("zsSobestacnost", zs_sobestacnost);
        f.defaulted("zsPomocSobestacnost", zs_pomoc_sobestacnost);
        f.defaulted("zsPomocPece", zs_pomoc_pece);
        f.defaulted("zsOsetrovani", zs_osetrovani);
        f.defaulted("zsWeight", zs_weight);
        f.defaulted("zsHeight", zs_height);
        f.defaulted("zsKlinickyNalez", zs_klinicky_nalez);
        f.defaulted("zsSoucasnaTerapie", zs_soucasna_terapie);
        f.defaulted("zsDgSouhrn", zs_dg_souhrn);
        f.defaulted("zsFunkcniPostizeni", zs_funkcni_postizeni);
        f.defaulted("zsPrilohy", zs_prilohy);
        f.defaulted("zsDate", zs_date);
    }
};

// The printer names together with the default one. The two are independent values: nothing here
// ties `default_printer` to an element of `printers`, so a reader that needs it in the list has to
// look for it.
struct SystemPrintersInfo {
    std::string default_printer;
    std::vector<std::string> printers;

    void describe(Fields& f) {
        f.record("SystemPrintersInfo");
        f.required("defaultPrinter", default_printer);
        f.required("printers", printers);
    }
};

}  // namespace talvoran::printing
