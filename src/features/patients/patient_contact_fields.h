#pragma once

#include <string>

namespace talvoran::patients {

/// Who the contact is and how to reach them: the stored contact and the save's input share it.
struct PatientContactFields {
    std::string last_name;
    std::string first_name;
    std::string relationship;
    std::string street;
    std::string city;
    std::string zip;
    std::string phone;
    std::string email;
    std::string status;

    /// Calls `add(key, member)` for every field, in the order of the array form.
    template <class Add>
    void each(Add&& add) {
        add("lastName", last_name);
        add("firstName", first_name);
        add("relationship", relationship);
        add("street", street);
        add("city", city);
        add("zip", zip);
        add("phone", phone);
        add("email", email);
        add("status", status);
    }
};

}  // namespace talvoran::patients
