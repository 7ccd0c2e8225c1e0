#pragma once

#include <optional>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/call.h"
#include "db/compared_save.h"
#include "records/record.h"

// The doctors who send patients to the practice, or to whom it sends them.
namespace talvoran::catalogues {

struct ReferringDoctor {
    std::int64_t id = 0;
    std::string label;
    std::string name;
    std::string icz;
    std::string specialty;
    std::string street;
    std::string zip;
    std::string city;
    std::string phone;
    std::string mobile;
    std::string email;
    std::string notes;

    void describe(Fields& f) {
        f.record("ReferringDoctor");
        f.required("id", id);
        f.required("label", label);
        f.required("name", name);
        f.required("icz", icz);
        f.required("specialty", specialty);
        f.required("street", street);
        f.required("zip", zip);
        f.required("city", city);
        f.required("phone", phone);
        f.required("mobile", mobile);
        f.required("email", email);
        f.required("notes", notes);
    }
};

std::vector<ReferringDoctor> get_referring_doctors(Call& call);
/// `read` is the entry as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
void save_referring_doctor(Call& call, const ReferringDoctor& item, const std::optional<ReferringDoctor>& read);
/// `read` is the record as the station read it, which alone the delete takes.
void delete_referring_doctor(Call& call, std::int64_t id, const std::optional<ReferringDoctor>& read);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& referring_doctor_compared_fields();

}  // namespace talvoran::catalogues
