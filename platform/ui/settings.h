#pragma once
// The program's settings: the values of QSettings("Tavo2001", "TavoAsst") (the user's registry key
// on Windows, ~/.config/Tavo2001/TavoAsst.conf on Linux), and the remembered password.
//
// The password is never stored in clear: it is sealed with libsodium (secretbox) under a random
// per-user key kept in a file of the same folder that only the user may read (mode 0600). A
// value that cannot be opened (another key, damaged, written by hand) reads as empty. A key file
// that others may read, or that is damaged, is not used: sealing a password replaces it. The
// settings file itself is written readable by the user alone (0600).
#include <string>

namespace tavo::ui {

// A string value; a missing value reads as an empty string.
std::string readSetting(const std::string& name);
void writeSetting(const std::string& name, const std::string& value);

// The sealed form of a password ("" stays ""), and the password back from its sealed form.
std::string protectPassword(const std::string& password);
// On failure "" and, when problem is given, why the value could not be opened.
std::string unprotectPassword(const std::string& sealed, std::string* problem = nullptr);

// A connect string as it may be stored: without a password (libpq's password=..., quoted or
// not, and the password of a postgresql:// address, "user:password@" or "?password="). The
// password found, if any, goes to password.
std::string connectWithoutPassword(const std::string& connect, std::string* password = nullptr);

// The folder of the settings file and of the key file.
std::string settingsDir();

// A picture named by an old absolute path ("c:\u-tavo\merix.bmp") or a bare file name: the file of
// that base name in the picture folder ($TAVO_PICTURES, else resources/pictures of the source tree),
// matched without regard to case; "" when there is none (the picture then stays empty).
std::string picturePath(const std::string& designPath);

}  // namespace tavo::ui
