#pragma once

#include <string>
#include <string_view>

// What an account may be and do. The interface owns the catalogue of rights; the native side reads only the one it
// enforces itself.
namespace talvoran::users {

bool is_admin_role(std::string_view role);
/// Whether the rights text grants deleting a patient at write level.
bool has_access_right(std::string_view prava);
/// An administrator, or a user whose rights text is empty (it grants everything), or one granted the right.
bool may_delete_patient(std::string_view role, std::string_view prava);
/// One of the nine card types; "Ortoped" when the text names none.
std::string normalize_card_type(std::string_view text);

}  // namespace talvoran::users
