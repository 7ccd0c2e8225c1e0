#pragma once

#include <string>
#include <string_view>

// What the agency's services ask about a patient, from what the practice stores.
namespace talvoran::drug_agency {

/// Both empty, or the same date twice.
struct BirthDateTexts {
    std::string iso;    // "2024-03-05"
    std::string czech;  // "05.03.2024"
};

/// From the first date text that has the shape of one, else from the Czech birth number.
BirthDateTexts birth_date_from_birth_number(std::string_view first, std::string_view second,
                                            std::string_view birth_number);

struct AddressParts {
    std::string street;
    std::string house_number;
};

/// "Dlouhá 125/7" gives "Dlouhá" and "125".
AddressParts split_address_line(std::string_view line);

}  // namespace talvoran::drug_agency
