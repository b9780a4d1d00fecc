/*
 * Checks that the user's configuration folder, the shell's application data folder and the path of
 * the current user's registry file all follow from the same two environment variables. Each row
 * sets the variables through a scoped object, asks for all three answers and compares them with
 * the row's folder. The environment belongs to the whole process, so the scoped object puts the
 * earlier values back before the next row starts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "win32/localtext.h"
#include "win32/shlobj.h"
#include "win32/winreg.h"

namespace {

// Sets XDG_CONFIG_HOME and HOME for one case and restores them afterwards.
class FolderVariables {
 public:
  // A null argument unsets the variable, whereas "" sets it to an empty value.
  FolderVariables(const char* config, const char* home) {
    save("XDG_CONFIG_HOME", savedConfig_, hadConfig_);
    save("HOME", savedHome_, hadHome_);
    set("XDG_CONFIG_HOME", config);
    set("HOME", home);
  }
  ~FolderVariables() {
    set("XDG_CONFIG_HOME", hadConfig_ ? savedConfig_.c_str() : nullptr);
    set("HOME", hadHome_ ? savedHome_.c_str() : nullptr);
  }

 private:
  // The value is copied because a later setenv may invalidate getenv's pointer; had keeps an unset
  // variable distinct from an empty one.
  static void save(const char* name, std::string& value, bool& had) {
    const char* current = std::getenv(name);
    had = current != nullptr;
    value = current ? current : "";
  }
  static void set(const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  std::string savedConfig_, savedHome_;
  bool hadConfig_ = false, hadHome_ = false;
};

}  // namespace

// The application data folder and the user's registry file follow one rule.
TEST(userConfigFolder, AppDataFolderAndUserRegistryFileAgree) {
  struct Case {
    const char* config;
    const char* home;
    const char* folder;  // empty: none
  };
  // A nonempty XDG_CONFIG_HOME wins; otherwise .config is appended to HOME, so /home/u gives
  // /home/u/.config. Empty counts as unset for both.
  const Case cases[] = {
      {"/x/config", "/home/u", "/x/config"},
      {"", "/home/u", "/home/u/.config"},
      {nullptr, "/home/u", "/home/u/.config"},
      {nullptr, nullptr, ""},
      {"", "", ""},
  };
  win32::setRegistryFile(HKEY_CURRENT_USER, "");
  unsetenv("QUIL_REGISTRY_USER");
  for (const Case& c : cases) {
    FolderVariables variables(c.config, c.home);
    SCOPED_TRACE(std::string(c.config ? c.config : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(win32::userConfigFolder(), c.folder);
    LPITEMIDLIST list = nullptr;
    const HRESULT status = SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &list);
    // For /x/config this is /x/config/quil/HKEY_CURRENT_USER.reg; without a folder there is no
    // file either.
    const std::string expectedFile = *c.folder ? std::string(c.folder) + "/quil/HKEY_CURRENT_USER.reg" : "";
    EXPECT_EQ(win32::registryFile(HKEY_CURRENT_USER), expectedFile);
    if (*c.folder) {
      ASSERT_EQ(status, S_OK);
      wchar_t path[1024] = {};
      ASSERT_TRUE(SHGetPathFromIDListW(list, path));
      EXPECT_EQ(win32::localFromWide(path), c.folder);
      // The caller owns the item list it was given and frees it.
      ILFree(list);
    } else {
      EXPECT_EQ(status, E_FAIL);
    }
  }
}
