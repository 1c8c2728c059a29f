// The Linux registry against real files in a fresh temp folder: the settings file (order, types, atomic
// replace, mode, damaged files set aside) and the Run key as an XDG autostart entry.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/CommandLine.h"
#include "platform/linux/Registry.h"

using namespace platform;
using platform::linux::TLinuxRegistry;
namespace fs = std::filesystem;

namespace {

// Wraps the batch writer for a single value: WriteDWords returns how many values it stored, so a
// one-value batch succeeded only when it reports 1.
bool WriteOne(IRegistryKey& key, const std::string& name, uint32_t value) {
  return key.WriteDWords({{name, value}}) == 1;
}

// Key used by most tests under CurrentUser; later lookups with other letter case and a trailing
// backslash still find it.
constexpr const char* KeyPath = "Software\\Norvanta Tech\\Ramsweep";
// The Run key under LocalMachine, which the registry answers from the autostart desktop entry
// rather than from the settings file.
constexpr const char* RunPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The first name is the only value name the Run key accepts; the second becomes the entry's Name=
// line, as the Run tests check.
const platform::linux::TAutostartNames Names{"Brisko Memory", "Brisko内存整理 4.0"};

// Reads the file as raw bytes; a missing file gives an empty string because the stream just fails,
// which some comparisons rely on.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Parent folders are made first so fixtures can be placed before the registry has made any folder;
// binary mode keeps the fixtures' \r\n line ends as written.
void WriteFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// An atomic rewrite renames a new file over the old one and so gives a new inode; an unchanged
// inode shows that nothing was rewritten. If stat fails, the result is zero.
ino_t Inode(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_ino;
}

std::string String(const TRegValue& v) { return {v.Data.begin(), v.Data.end()}; }

class RegistryTest : public ::testing::Test {
protected:
  // mkdtemp fills in the XXXXXX in place, so pattern then names a folder private to this test;
  // Settings and Desktop are where the registry is expected to put its files beneath Config.
  void SetUp() override {
    char pattern[] = "/tmp/brisko-registry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    FRoot = pattern;
    Config = FRoot + "/config";
    Settings = Config + "/brisko/registry.reg";
    Desktop = Config + "/autostart/brisko-memory.desktop";
  }
  // Also removes the damaged copies, leftover temporary files and FIFOs that the tests create.
  void TearDown() override { fs::remove_all(FRoot); }

  // Records each settings-error message; a report raised before any handler is set arrives once a
  // handler is set, as the damaged-file test shows.
  void Watch(TLinuxRegistry& r) {
    r.SetOnSettingsError([this](const std::string& m) { Messages.push_back(m); });
  }

  std::string FRoot, Config, Settings, Desktop;
  std::vector<std::string> Messages;
};

}  // namespace

TEST_F(RegistryTest, SettingsAreWrittenInOrderAndReadBackByAFreshRegistry) {
  {
    // The first registry lives only inside this block; its file must already hold every change
    // when the block ends, since nothing else writes it.
    TLinuxRegistry r(Names, Config);
    Watch(r);
    EXPECT_EQ(r.SettingsFile(), Settings);
    EXPECT_EQ(r.OpenKey(TRootKey::CurrentUser, KeyPath, TRegAccess::Read), nullptr);
    auto key = r.CreateKey(TRootKey::CurrentUser, KeyPath);
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(WriteOne(*key, "Depth", 0x400));
    EXPECT_TRUE(key->WriteString("Name", "a \"b\" c:\\d 内存"));
    EXPECT_TRUE(WriteOne(*key, "Zeta", 1));
    // Depth stays first in the file although Name and Zeta were written after it.
    EXPECT_TRUE(WriteOne(*key, "Depth", 0x800));  // keeps its place
    EXPECT_TRUE(key->DeleteValue("Zeta"));
    // Deleting a value that is already gone still reports success.
    EXPECT_TRUE(key->DeleteValue("Zeta"));
    EXPECT_TRUE(WriteOne(*key, "Alpha", 0xffffffff));
  }
  // Strings escape the quote and the backslash; dwords take eight lowercase hex digits; UTF-8 text
  // is kept as it is; the deleted Zeta is absent and Alpha comes last.
  EXPECT_EQ(ReadFile(Settings),
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Norvanta Tech\\Ramsweep]\n"
            "\"Depth\"=dword:00000800\n\"Name\"=\"a \\\"b\\\" c:\\\\d 内存\"\n\"Alpha\"=dword:ffffffff\n\n");
  TLinuxRegistry r(Names, Config);
  Watch(r);
  // Key names match without regard to case and a trailing backslash is allowed; value names match
  // without regard to case too ("depth").
  auto key = r.OpenKey(TRootKey::CurrentUser, "software\\NORVANTA TECH\\ramsweep\\", TRegAccess::Read);
  ASSERT_NE(key, nullptr);
  TRegValue v;
  ASSERT_TRUE(key->ReadValue("depth", v));
  EXPECT_EQ(v.Type, TRegType::DWord);
  // DWord data is little-endian: 0x800 becomes the bytes 00 08 00 00.
  EXPECT_EQ(v.Data, (std::vector<uint8_t>{0, 8, 0, 0}));
  ASSERT_TRUE(key->ReadValue("Name", v));
  EXPECT_EQ(v.Type, TRegType::String);
  EXPECT_EQ(String(v), "a \"b\" c:\\d 内存");
  EXPECT_FALSE(key->ValueExists("Zeta"));
  EXPECT_FALSE(key->ReadValue("Zeta", v));
  EXPECT_TRUE(Messages.empty());
}

TEST_F(RegistryTest, ForeignValueTypesAreReadAndKeptWhenTheFileIsRewritten) {
  // A hand-written file with CRLF line ends and hex-encoded types that the program itself never
  // writes.
  const std::string original =
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Norvanta Tech\\Ramsweep]\r\n"
      "\"Bin\"=hex:de,ad\r\n\"Exp\"=hex(2):25,50,25,00\r\n\"Multi\"=hex(7):61,00,00\r\n"
      "\"Q\"=hex(b):01,00,00,00,00,00,00,80\r\n";
  WriteFile(Settings, original);
  TLinuxRegistry r(Names, Config);
  Watch(r);
  // AllAccess is needed because the same key is written later.
  auto key = r.OpenKey(TRootKey::CurrentUser, "SOFTWARE\\norvanta tech\\Ramsweep", TRegAccess::AllAccess);
  ASSERT_NE(key, nullptr);
  TRegValue v;
  ASSERT_TRUE(key->ReadValue("Bin", v));
  EXPECT_EQ(v.Type, TRegType::Binary);
  EXPECT_EQ(v.Data, (std::vector<uint8_t>{0xde, 0xad}));
  ASSERT_TRUE(key->ReadValue("Exp", v));
  EXPECT_EQ(v.Type, TRegType::ExpandString);
  // The trailing zero byte of the hex(2) data is not part of the returned string, whereas the
  // multi-string below keeps its zeros.
  EXPECT_EQ(String(v), "%P%");
  ASSERT_TRUE(key->ReadValue("Multi", v));
  EXPECT_EQ(v.Type, TRegType::MultiString);
  EXPECT_EQ(v.Data, (std::vector<uint8_t>{'a', 0, 0}));
  ASSERT_TRUE(key->ReadValue("Q", v));
  EXPECT_EQ(v.Type, TRegType::QWord);
  // Only the last byte is checked: in little-endian order it is the high byte.
  EXPECT_EQ(v.Data.back(), 0x80);

  // Opening the key with write access and reading from it leaves the file byte for byte, CRLF
  // included.
  EXPECT_EQ(ReadFile(Settings), original) << "reading must not rewrite";
  EXPECT_TRUE(key->WriteString("Bin", "now text"));  // a value may change its type, in place
  EXPECT_TRUE(WriteOne(*key, "New", 7));
  // Once a value changes, the whole file is written again with \n line ends; values that were not
  // touched keep their hex form and place, and New is appended.
  EXPECT_EQ(ReadFile(Settings),
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Norvanta Tech\\Ramsweep]\n"
            "\"Bin\"=\"now text\"\n\"Exp\"=hex(2):25,50,25,00\n\"Multi\"=hex(7):61,00,00\n"
            "\"Q\"=hex(b):01,00,00,00,00,00,00,80\n\"New\"=dword:00000007\n\n");
}

TEST_F(RegistryTest, KeysExistAsWindowsHasThemAndOnlyChangesRewriteTheFile) {
  TLinuxRegistry r(Names, Config);
  Watch(r);
  ASSERT_NE(r.CreateKey(TRootKey::CurrentUser, "Software\\Empty Key\\With\\Parts"), nullptr);
  // CreateKey alone writes a section with no values, so an empty key persists.
  EXPECT_EQ(ReadFile(Settings), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Empty Key\\With\\Parts]\n\n");
  // A parent of a created key opens although it has no section of its own; an empty path opens the
  // root.
  EXPECT_NE(r.OpenKey(TRootKey::CurrentUser, "Software\\Empty Key", TRegAccess::Read), nullptr);
  EXPECT_NE(r.OpenKey(TRootKey::CurrentUser, "", TRegAccess::Read), nullptr);
  // "Empty" is only a prefix of the component "Empty Key", so it does not match.
  EXPECT_EQ(r.OpenKey(TRootKey::CurrentUser, "Software\\Empty", TRegAccess::Read), nullptr);
  // These paths have an empty component, a leading backslash or a line break; both calls refuse
  // all three.
  for (const char* bad : {"Software\\\\X", "\\Software", "Soft\nware"}) {
    EXPECT_EQ(r.CreateKey(TRootKey::CurrentUser, bad), nullptr) << bad;
    EXPECT_EQ(r.OpenKey(TRootKey::CurrentUser, bad, TRegAccess::Read), nullptr) << bad;
  }

  auto key = r.CreateKey(TRootKey::CurrentUser, KeyPath);
  ASSERT_TRUE(WriteOne(*key, "Depth", 5));
  // Taken after the first real write; none of the next three calls changes the content.
  ino_t before = Inode(Settings);
  EXPECT_NE(r.CreateKey(TRootKey::CurrentUser, "software\\norvanta tech\\RAMSWEEP"), nullptr);
  EXPECT_TRUE(WriteOne(*key, "DEPTH", 5));
  EXPECT_TRUE(key->DeleteValue("Missing"));
  EXPECT_EQ(Inode(Settings), before) << "nothing changed, so nothing was written";
  // A value name with a line break is refused, since each value takes one line of the file.
  EXPECT_FALSE(key->WriteString("Bad\nName", "x"));

  auto readOnly = r.OpenKey(TRootKey::CurrentUser, KeyPath, TRegAccess::Read);
  // A key opened with Read refuses writes and deletes, and the value stays.
  EXPECT_FALSE(WriteOne(*readOnly, "Depth", 6));
  EXPECT_FALSE(readOnly->DeleteValue("Depth"));
  EXPECT_TRUE(readOnly->ValueExists("Depth"));
}

TEST_F(RegistryTest, ChangesMadeOnDiskMeanwhileAreKept) {
  TLinuxRegistry r(Names, Config);
  Watch(r);
  auto key = r.CreateKey(TRootKey::CurrentUser, KeyPath);
  ASSERT_TRUE(WriteOne(*key, "Mine", 1));
  // The file is replaced behind the registry's back; the short form dword:2 is accepted on
  // reading.
  WriteFile(Settings, "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Norvanta Tech\\Ramsweep]\n\"Theirs\"=dword:2\n");
  // Reads follow the new file, so the registry's own earlier value is gone.
  EXPECT_FALSE(key->ValueExists("Mine"));
  ASSERT_TRUE(WriteOne(*key, "Mine", 3));
  // The next write keeps the value added on disk, writes it back padded to eight digits and
  // appends Mine after it.
  EXPECT_NE(ReadFile(Settings).find("\"Theirs\"=dword:00000002\n\"Mine\"=dword:00000003\n"), std::string::npos);
}

TEST_F(RegistryTest, FileIsPrivateAndItsFoldersAreCreated) {
  // Two folder levels that do not exist yet; CreateKey must make all of them.
  TLinuxRegistry r(Names, Config + "/deeper/still");
  ASSERT_NE(r.CreateKey(TRootKey::CurrentUser, KeyPath), nullptr);
  struct stat st {};
  ASSERT_EQ(stat(r.SettingsFile().c_str(), &st), 0);
  // The file is 0600 and the registry's folder 0700.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(stat((Config + "/deeper/still/brisko").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  // The existing empty file is made readable to others; after the next CreateKey it must be 0600.
  WriteFile(Settings, "");  // a file that was readable to others is replaced by a private one
  chmod(Settings.c_str(), 0644);
  TLinuxRegistry s(Names, Config);
  Watch(s);
  ASSERT_NE(s.CreateKey(TRootKey::CurrentUser, KeyPath), nullptr);
  ASSERT_EQ(stat(Settings.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(RegistryTest, InterruptedReplaceLeavesTheOldFileWhole) {
  TLinuxRegistry r(Names, Config);
  Watch(r);
  auto key = r.CreateKey(TRootKey::CurrentUser, KeyPath);
  ASSERT_TRUE(WriteOne(*key, "Depth", 1));
  const std::string old = ReadFile(Settings);

  std::string temp;
  // The hook gets the temporary file's path just before the replace; returning false makes the
  // replace fail as if the process had stopped there.
  r.SetReplaceHook([&](const std::string& path) {
    temp = path;
    return false;
  });
  EXPECT_FALSE(WriteOne(*key, "Depth", 2));
  EXPECT_FALSE(WriteOne(*key, "Other", 2));
  EXPECT_EQ(ReadFile(Settings), old);
  ASSERT_FALSE(temp.empty());
  // The temporary file sits in the settings file's own folder, so the rename stays within one file
  // system and replaces the file in one step.
  EXPECT_EQ(fs::path(temp).parent_path(), fs::path(Settings).parent_path());
  EXPECT_NE(ReadFile(temp).find("\"Other\"=dword:00000002"), std::string::npos) << "the new text was complete";
  TRegValue v;
  ASSERT_TRUE(key->ReadValue("Depth", v));
  EXPECT_EQ(v.Data[0], 1) << "a failed write does not change what the key answers";
  EXPECT_FALSE(key->ValueExists("Other"));

  // The leftover temp file of the "crash" disturbs neither reading nor the next write.
  r.SetReplaceHook(nullptr);
  // A fresh registry over the same folder, with the leftover temporary file still in place.
  TLinuxRegistry next(Names, Config);
  Watch(next);
  auto again = next.OpenKey(TRootKey::CurrentUser, KeyPath, TRegAccess::AllAccess);
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(again->ReadValue("Depth", v));
  EXPECT_EQ(v.Data[0], 1);
  EXPECT_TRUE(WriteOne(*again, "Depth", 3));
  EXPECT_NE(ReadFile(Settings).find("dword:00000003"), std::string::npos);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(RegistryTest, DamagedFilesAreSetAsideEachUnderItsOwnNameAndReportedOnce) {
  // The dword on the fourth line is not hex, and stray non-text bytes follow it.
  const std::string first = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n\"A\"=dword:xyz\r\n\xff\x01";
  WriteFile(Settings, first);
  // The damaged content is not used: its section does not open, while the empty root path still
  // does.
  TLinuxRegistry r(Names, Config);  // the report waits for a handler
  EXPECT_EQ(r.OpenKey(TRootKey::CurrentUser, "Software", TRegAccess::Read), nullptr);
  EXPECT_NE(r.OpenKey(TRootKey::CurrentUser, "", TRegAccess::Read), nullptr);
  Watch(r);
  // The report that was held back is delivered exactly once when the handler is set.
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].rfind("无法读取设置文件 " + Settings + "（line 4: ", 0), 0u) << Messages[0];
  EXPECT_NE(Messages[0].find("），已将其另存为 " + Settings + ".damaged。"), std::string::npos) << Messages[0];
  // The file was moved aside unchanged, so the settings path no longer exists.
  EXPECT_EQ(ReadFile(Settings + ".damaged"), first);
  EXPECT_FALSE(fs::exists(Settings));

  auto key = r.CreateKey(TRootKey::CurrentUser, KeyPath);
  ASSERT_NE(key, nullptr);
  // Writing afterwards starts a new file and raises no further report.
  EXPECT_TRUE(WriteOne(*key, "Depth", 1));
  EXPECT_EQ(Messages.size(), 1u);

  const std::string second = "not a registry file at all";
  // A second damaged file appears; .damaged is taken, so this copy becomes .damaged-2.
  WriteFile(Settings, second);
  EXPECT_FALSE(key->ValueExists("Depth"));
  ASSERT_EQ(Messages.size(), 2u);
  // The second copy beside the first, and the report names it.
  EXPECT_NE(Messages[1].find("（line 1: "), std::string::npos) << Messages[1];
  EXPECT_NE(Messages[1].find("另存为 " + Settings + ".damaged-2。"), std::string::npos) << Messages[1];
  EXPECT_EQ(ReadFile(Settings + ".damaged"), first);
  EXPECT_EQ(ReadFile(Settings + ".damaged-2"), second);
  // The damaged file has been moved away, so asking again gives no third report.
  EXPECT_FALSE(key->ValueExists("Depth"));
  EXPECT_EQ(Messages.size(), 2u);
}

TEST_F(RegistryTest, UnreadableSettingsAreNeverReplaced) {
  // A FIFO cannot be read as a file but could be renamed over; it must be neither (nor block the reader).
  fs::create_directories(fs::path(Settings).parent_path());
  // A FIFO at the settings path; opening it for reading could block if it were treated as a file.
  ASSERT_EQ(mkfifo(Settings.c_str(), 0600), 0);
  TLinuxRegistry r(Names, Config);
  Watch(r);
  // CreateKey fails, the root still opens, but writing to it fails; one report names the FIFO, and
  // the FIFO stays.
  EXPECT_EQ(r.CreateKey(TRootKey::CurrentUser, KeyPath), nullptr);
  auto root = r.OpenKey(TRootKey::CurrentUser, "", TRegAccess::AllAccess);
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(WriteOne(*root, "X", 1));
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find(Settings + "（it is not a regular file）"), std::string::npos)
      << Messages[0];
  EXPECT_TRUE(fs::is_fifo(Settings));
}

TEST_F(RegistryTest, LinkedSettingsFileIsReplacedWhereItPoints) {
  const std::string real = FRoot + "/dotfiles/registry.reg";
  WriteFile(real, "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"A\"=dword:1\n");
  fs::create_directories(fs::path(Settings).parent_path());
  // The settings path is a symlink to a file elsewhere.
  fs::create_symlink(real, Settings);
  TLinuxRegistry r(Names, Config);
  auto key = r.OpenKey(TRootKey::CurrentUser, "K", TRegAccess::AllAccess);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(WriteOne(*key, "B", 2));
  // The link itself stays; the new text lands in its target, with blank lines and dword padding
  // made uniform.
  EXPECT_TRUE(fs::is_symlink(Settings));
  EXPECT_EQ(ReadFile(real), "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"A\"=dword:00000001\n\"B\"=dword:00000002\n\n");
}

TEST_F(RegistryTest, UnwritableFolderMakesCreateAndWriteFail) {
  // A regular file stands where the registry's folder must be, so the folder cannot be made.
  WriteFile(Config + "/brisko", "a file where the folder should be");
  TLinuxRegistry r(Names, Config);
  Watch(r);
  EXPECT_EQ(r.CreateKey(TRootKey::CurrentUser, KeyPath), nullptr);
  auto root = r.OpenKey(TRootKey::CurrentUser, "", TRegAccess::AllAccess);
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(WriteOne(*root, "X", 1));
  // A failed write is not visible through the key afterwards.
  EXPECT_FALSE(root->ValueExists("X"));
}

TEST_F(RegistryTest, RunValueIsTheAutostartEntry) {
  TLinuxRegistry r(Names, Config);
  Watch(r);
  auto run = r.CreateKey(TRootKey::LocalMachine, RunPath);
  ASSERT_NE(run, nullptr);
  // Before any entry exists the value is absent, and deleting it still succeeds.
  EXPECT_FALSE(run->ValueExists("Brisko Memory"));
  EXPECT_TRUE(run->DeleteValue("Brisko Memory"));

  struct TCase {
    std::string CommandLine, Exec;
  };
  // Each case pairs a stored command line with the Exec line expected in the desktop entry.
  const std::vector<TCase> cases = {
      {"/usr/bin/brisko /LOAD", "Exec=/usr/bin/brisko /LOAD"},
      {"\"/opt/my apps/brisko\" /LOAD", "Exec=\"/opt/my apps/brisko\" /LOAD"},
      {"\"/opt/a b$c/50%/x`y\\z\" \"two words\" \"say \\\"hi\\\"\"",
       // A program path with a % is started through the shell: a launcher checks the path before it
       // turns %% into %.
       "Exec=/bin/sh -c \"exec \\\\\"\\\\$0\\\\\" \\\\\"\\\\$@\\\\\"\" \"/opt/a b\\\\$c/50%%/x\\\\`y\\\\\\\\z\" \"two words\" "
       "\"say \\\\\"hi\\\\\"\""},
  };
  // Each write replaces the entry, and reading returns the exact command line, not the Exec text.
  for (const auto& c : cases) {
    ASSERT_TRUE(run->WriteString("Brisko Memory", c.CommandLine));
    EXPECT_TRUE(run->ValueExists("brisko memory"));
    const std::string text = ReadFile(Desktop);
    // Only the group header is checked for position; the other keys are checked for presence
    // alone.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    for (const char* line : {"\nType=Application\n", "\nName=Brisko内存整理 4.0\n", "\nIcon=brisko\n",
                             "\nTerminal=false\n", "\nX-GNOME-Autostart-enabled=true\n"})
      EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_NE(text.find("\n" + c.Exec + "\n"), std::string::npos) << text;
    TRegValue v;
    ASSERT_TRUE(run->ReadValue("Brisko Memory", v));
    EXPECT_EQ(v.Type, TRegType::String);
    EXPECT_EQ(String(v), c.CommandLine);
  }
  // Deleting removes the desktop file but leaves the autostart folder.
  EXPECT_TRUE(run->DeleteValue("Brisko Memory"));
  EXPECT_FALSE(fs::exists(Desktop));
  EXPECT_FALSE(run->ValueExists("Brisko Memory"));
  EXPECT_TRUE(fs::exists(Config + "/autostart"));

  // Only the configured name, only the string type and only a non-empty command line are accepted.
  EXPECT_FALSE(run->WriteString("Something Else", "/bin/true"));
  EXPECT_FALSE(WriteOne(*run, "Brisko Memory", 1));
  EXPECT_FALSE(run->WriteString("Brisko Memory", ""));
  // A folder name that is not UTF-8 (a launcher refuses such an entry), an overlong '/', a surrogate.
  for (const char* path : {"/opt/\xb2\xe2\xca\xd4/brisko", "/opt/\xc0\xaf/brisko", "/opt/\xed\xa0\x80/brisko"})
    EXPECT_FALSE(run->WriteString("Brisko Memory", std::string(path) + " /LOAD")) << path;
  // None of the refused writes left an entry behind.
  EXPECT_FALSE(fs::exists(Desktop));
  // A path with valid multibyte UTF-8 is accepted.
  EXPECT_TRUE(run->WriteString("Brisko Memory", "/opt/内存/brisko /LOAD"));
}

TEST_F(RegistryTest, RunValueIsRebuiltFromAnEditedEntry) {
  TLinuxRegistry r(Names, Config);
  Watch(r);
  // Opened with Read and with a path in mixed letter case; writing through it is refused.
  auto run = r.OpenKey(TRootKey::LocalMachine, "SOFTWARE\\microsoft\\Windows\\CurrentVersion\\run", TRegAccess::Read);
  ASSERT_NE(run, nullptr);
  EXPECT_FALSE(run->WriteString("Brisko Memory", "/x"));
  // A hand-edited entry: spaces around =, CRLF, %%, the field code %U, an extra key with a
  // different command line, and a later group with its own Exec.
  WriteFile(Desktop,
            "[Desktop Entry]\r\nType=Application\r\nExec = \"/opt/my apps/brisko\" /LOAD \"50%%\" %U\r\n"
            "X-Brisko-CommandLine=/old/brisko /LOAD\r\n[Desktop Action X]\r\nExec=/wrong\r\n");
  TRegValue v;
  ASSERT_TRUE(run->ReadValue("Brisko Memory", v));
  // Only the Desktop Entry group's Exec is used: %% becomes %, the field code %U is dropped, and
  // quotes remain only where an argument needs them.
  EXPECT_EQ(String(v), "\"/opt/my apps/brisko\" /LOAD 50%");
  WriteFile(Desktop, "[Desktop Entry]\nName=broken\n");
  // With no Exec line the value exists, because the file is there, but it cannot be read.
  EXPECT_TRUE(run->ValueExists("Brisko Memory"));
  EXPECT_FALSE(run->ReadValue("Brisko Memory", v));
}

TEST_F(RegistryTest, RunKeyNeedsAWritableAutostartFolder) {
  // A regular file stands where the autostart folder should be.
  WriteFile(Config + "/autostart", "a file where the folder should be");
  TLinuxRegistry r(Names, Config);
  Watch(r);
  // Create and AllAccess opens fail; a Read open succeeds but finds no value.
  EXPECT_EQ(r.CreateKey(TRootKey::LocalMachine, RunPath), nullptr);
  EXPECT_EQ(r.OpenKey(TRootKey::LocalMachine, RunPath, TRegAccess::AllAccess), nullptr);
  auto run = r.OpenKey(TRootKey::LocalMachine, RunPath, TRegAccess::Read);
  ASSERT_NE(run, nullptr);
  EXPECT_FALSE(run->ValueExists("Brisko Memory"));
}

TEST_F(RegistryTest, OtherMachineKeysAndDynDataCannotBeOpened) {
  TLinuxRegistry r(Names, Config);
  Watch(r);
  for (TRootKey root : {TRootKey::LocalMachine, TRootKey::DynData}) {
    EXPECT_EQ(r.CreateKey(root, KeyPath), nullptr);
    EXPECT_EQ(r.OpenKey(root, "Software\\Microsoft\\Windows\\CurrentVersion", TRegAccess::Read), nullptr);
  }
  EXPECT_EQ(r.OpenKey(TRootKey::DynData, RunPath, TRegAccess::Read), nullptr);
  // The refused calls leave nothing on disk.
  EXPECT_FALSE(fs::exists(Config));
}

TEST_F(RegistryTest, PerformanceDataAnswersOnlyTheProcessorObject) {
  TLinuxRegistry r(Names, Config);
  Watch(r);
  uint8_t buffer[8];
  // With an eight-byte buffer, "230" and the empty query give the same result; a zero-length
  // buffer gives ErrorMoreData.
  EXPECT_EQ(r.QueryPerformanceData("230", buffer, sizeof buffer), 2);
  EXPECT_EQ(r.QueryPerformanceData("", buffer, sizeof buffer), 2);
  EXPECT_EQ(r.QueryPerformanceData("238", buffer, 0), ErrorMoreData);
}

namespace {

// Runs check in a child process as an ordinary user when the tests run as root (root passes every
// permission check); the child exits 0 when check holds.
[[noreturn]] void AsOrdinaryUser(const std::function<bool()>& check) {
  // The group is changed before the user, since after setuid the process could no longer change
  // its group; exit code 3 differs from both results of check, so a failed switch fails the test.
  if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(3);
  std::_Exit(check() ? 0 : 1);
}

}  // namespace

TEST_F(RegistryTest, AStoreThatCannotBeReachedFailsWithoutABoxOfItsOwn) {
  // A settings folder someone else owns.
  fs::create_directories(Config + "/brisko");
  // Searchable by others but writable only by the owner, so the child running as another user
  // cannot create the file.
  ASSERT_EQ(chmod(Config.c_str(), 0755), 0);
  ASSERT_EQ(chmod((Config + "/brisko").c_str(), 0755), 0);
  ASSERT_EQ(chmod(FRoot.c_str(), 0755), 0);
  EXPECT_EXIT(AsOrdinaryUser([this] {
                TLinuxRegistry r(Names, Config);
                std::vector<std::string> messages;
                r.SetOnSettingsError([&](const std::string& m) { messages.push_back(m); });
                const bool created = r.CreateKey(TRootKey::CurrentUser, KeyPath) != nullptr;
                auto root = r.OpenKey(TRootKey::CurrentUser, "", TRegAccess::AllAccess);
                // 99 stands in if the root did not open, so the check then fails.
                const size_t stored = root ? root->WriteDWords({{"A", 1}, {"B", 2}}) : 99;
                // The failed save is the program's to report, naming the value: no second box.
                return !created && stored == 0 && messages.empty();
              }),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(RegistryTest, AFileThatCannotBeExaminedIsReportedAndNeverReplaced) {
  WriteFile(Settings, "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"A\"=dword:1\n");
  ASSERT_EQ(chmod(FRoot.c_str(), 0755), 0);
  ASSERT_EQ(chmod(Config.c_str(), 0755), 0);
  // Without search permission on the folder, the other user cannot even stat the file; this is
  // reported as "Permission denied".
  ASSERT_EQ(chmod((Config + "/brisko").c_str(), 0700), 0);  // not searchable by others
  EXPECT_EXIT(AsOrdinaryUser([this] {
                TLinuxRegistry r(Names, Config);
                std::vector<std::string> messages;
                r.SetOnSettingsError([&](const std::string& m) { messages.push_back(m); });
                const bool created = r.CreateKey(TRootKey::CurrentUser, KeyPath) != nullptr;
                return !created && messages.size() == 1 &&
                       messages[0].find("无法检查设置文件 " + Settings + "（Permission denied）") != std::string::npos;
              }),
              ::testing::ExitedWithCode(0), "");
  // Checked in the parent after the child has exited: the file is untouched.
  EXPECT_EQ(ReadFile(Settings), "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"A\"=dword:1\n");
}

TEST_F(RegistryTest, ASaveIsOneRewriteAndAReadOnlyFileIsRespected) {
  TLinuxRegistry r(Names, Config);
  Watch(r);
  auto key = r.CreateKey(TRootKey::CurrentUser, KeyPath);
  ASSERT_NE(key, nullptr);
  int replacements = 0;
  // Counts the replaces and lets each one go ahead.
  r.SetReplaceHook([&](const std::string&) { return ++replacements > 0; });
  // Three values stored with one rewrite.
  EXPECT_EQ(key->WriteDWords({{"Depth", 1}, {"MemCondition", 2}, {"IsMemCondition", 1}}), 3u);
  EXPECT_EQ(replacements, 1);
  // The same values again: both count as stored, but nothing is rewritten.
  EXPECT_EQ(key->WriteDWords({{"Depth", 1}, {"MemCondition", 2}}), 2u);  // nothing changed: no rewrite
  EXPECT_EQ(replacements, 1);

  // A rename would replace the file whatever its own mode, since only the folder's permission
  // matters; refusing here means the registry checks the file's mode itself.
  ASSERT_EQ(chmod(Settings.c_str(), 0400), 0);
  const std::string before = ReadFile(Settings);
  EXPECT_EQ(key->WriteDWords({{"Depth", 7}, {"MemCondition", 8}}), 0u);
  EXPECT_EQ(ReadFile(Settings), before);
  EXPECT_TRUE(Messages.empty());  // the program's "Failed to set data" is the one box
}

TEST_F(RegistryTest, DanglingLinksAreFollowedAndStaleTemporaryFilesCleanedUp) {
  const std::string real = FRoot + "/dotfiles/brisko.reg";
  fs::create_directories(fs::path(real).parent_path());
  fs::create_directories(fs::path(Settings).parent_path());
  // A dangling link: its target does not exist yet.
  fs::create_symlink(real, Settings);
  // Temporary files are made beside the file a write reaches: here the link's target.
  const std::string folder = fs::path(real).parent_path();
  // A leftover named with this process's pid and a counter belongs to a writer that still runs, so
  // it must survive.
  const std::string mine = folder + "/.brisko.reg.tmp-" + std::to_string(getpid()) + "-1";
  // A pid larger than any real pid: its writer is gone, so cleanup removes the file.
  const std::string gone = folder + "/.brisko.reg.tmp-999999999-1";  // beyond any pid
  // A leftover with a random suffix is removed as well.
  const std::string older = folder + "/.brisko.reg.Ab12Cd";
  for (const auto& leftover : {mine, gone, older}) WriteFile(leftover, "partial");
  // Cleanup happens when the registry is constructed.
  TLinuxRegistry r(Names, Config);
  EXPECT_TRUE(fs::exists(mine)) << "the writer still runs";
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_FALSE(fs::exists(older));
  // Writing follows the dangling link and creates its target.
  ASSERT_NE(r.CreateKey(TRootKey::CurrentUser, "K"), nullptr);
  EXPECT_TRUE(fs::is_symlink(Settings));
  EXPECT_NE(ReadFile(real).find("[HKEY_CURRENT_USER\\K]"), std::string::npos);
}

TEST_F(RegistryTest, TheLogonEntryStartsExactlyTheProgramForAnyPath) {
  // Each program records how it was started; the entry is started as a desktop session does.
  const std::string log = FRoot + "/started";
  TLinuxRegistry r(Names, Config);
  auto run = r.CreateKey(TRootKey::LocalMachine, RunPath);
  ASSERT_NE(run, nullptr);
  // Folder names with a tab, quotes, a percent sign, shell metacharacters and a leading space.
  for (const std::string dir : {"tab\there", "a \"b c", "50%", "quote'$`\\x", " lead"}) {
    SCOPED_TRACE(dir);
    const std::string program = FRoot + "/" + dir + "/brisko";
    // The record is renamed into place: once it exists, it is whole.
    WriteFile(program, "#!/bin/sh\nprintf '%s|%s' \"$0\" \"$*\" > '" + log + ".new' && mv '" + log + ".new' '" + log + "'\n");
    fs::permissions(program, fs::perms::owner_all);
    fs::remove(log);
    // JoinCommandLine quotes the program path as it needs.
    ASSERT_TRUE(run->WriteString("Brisko Memory", platform::JoinCommandLine({program, "/LOAD"})));
    // gio launch starts the desktop entry the way a session does; it must be installed and must
    // succeed.
    ASSERT_EQ(std::system(("gio launch '" + Desktop + "' >/dev/null 2>&1").c_str()), 0);
    // Polls for up to 500 × 10 ms, that is 5 s, because the launch may return before the program
    // has run.
    for (int k = 0; k < 500 && !fs::exists(log); ++k) usleep(10000);
    // $0 must be the program's exact path, and the only argument /LOAD.
    EXPECT_EQ(ReadFile(log), program + "|/LOAD");
  }
}
