/*
 * Holds the content fields of a report and walks them with one visitor, so the classes that share
 * them describe the same keys in the same order. A field added to the struct must also be added to
 * `each`, or it stays out of what those classes describe.
 */
#pragma once

#include <string>

namespace talvoran::medical_reports {

/// What a report says, from `category` to `issuedByIcp`: the stored document and the save's input share it.
struct NpezContent {
    std::string category;
    std::string doc_subtype;
    std::string doc_number;
    std::string npez_id;
    // Dates are kept as text, in the form that the select produced: day first for cards and lists,
    // ISO where the caller asks for it.
    std::string issue_date;
    std::string issue_time;
    std::string valid_until;
    std::string exam_type;
    std::string driver_group_mode;
    std::string license_categories;
    std::string identity_doc_type;
    std::string identity_doc_number;
    // The flags start as false, just as the select reads a NULL.
    bool specialist_exam_performed = false;
    std::string specialist_exam_detail;
    bool traffic_psych_exam_performed = false;
    std::string assessment_result;
    std::string harmonized_codes;
    std::string condition_text;
    std::string internal_note;
    std::string issued_by_doctor;
    std::string issued_by_icz;
    std::string issued_by_icp;

    /// Calls `add(key, member)` for every field, in the order of the array form.
    template <class Add>
    void each(Add&& add) {
        // Members are passed by reference, so a visitor can fill them as well as read them. It
        // must accept both std::string and bool, for instance as a generic lambda.
        add("category", category);
        add("docSubtype", doc_subtype);
        add("docNumber", doc_number);
        add("npezId", npez_id);
        add("issueDate", issue_date);
        add("issueTime", issue_time);
        add("validUntil", valid_until);
        add("examType", exam_type);
        add("driverGroupMode", driver_group_mode);
        add("licenseCategories", license_categories);
        add("identityDocType", identity_doc_type);
        add("identityDocNumber", identity_doc_number);
        add("specialistExamPerformed", specialist_exam_performed);
        add("specialistExamDetail", specialist_exam_detail);
        add("trafficPsychExamPerformed", traffic_psych_exam_performed);
        add("assessmentResult", assessment_result);
        add("harmonizedCodes", harmonized_codes);
        add("conditionText", condition_text);
        add("internalNote", internal_note);
        add("issuedByDoctor", issued_by_doctor);
        add("issuedByIcz", issued_by_icz);
        add("issuedByIcp", issued_by_icp);
    }
};

}  // namespace talvoran::medical_reports
