/*
 * Keeps a registry hive of keys and string values in an SQLite file, opening a new connection and
 * transaction for each public call. Every RegistryStore method splits the key path, then WithKey
 * passes a lambda to Run. Run calls Begin to open, lock and integrity-check the store, runs the
 * lambda on the Session, and commits only successful writes. Session remembers the first SQLite
 * failure, and every Statement reports into it; that code decides the rollback, the returned
 * RegStatus, and whether a damaged file is set aside and the call retried once. Names are matched
 * through FoldRegistryName, whose result is stored beside each name.
 */
#include "platform/posix/registry_store.h"

#include <fcntl.h>
#include <locale.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>

#include "platform/registry_key.h"
#include "platform/utf.h"

namespace platform {

namespace {

// Default lock wait in milliseconds, and the starting value of each thread's t_lock_wait_ms.
constexpr int kBusyTimeoutMs = 10000;
// thread_local, so one thread's SetRegistryLockWaitForThisThread changes no other thread's calls.
// It is read at every open, in Begin and FileIsSound.
thread_local int t_lock_wait_ms = kBusyTimeoutMs;
// Limit for a single key name, counted in UTF-8 code points by CharCount, not in bytes.
constexpr size_t kMaxKeyNameChars = 255;
// Parent id stored by top-level keys. The root is never inserted as a row, so lookups start from
// this value.
constexpr int64_t kRootId = 0;

// UNIQUE(parent, folded) makes names that differ only in case the same key, and vals is keyed on
// (key, folded) for the same reason. Begin runs this on every write, and rewrites each "CREATE
// TABLE" into "CREATE TEMP TABLE" for reads of stores that lack the tables. Tables added here must
// therefore keep that exact wording.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS keys("
    "  id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,"
    "  name TEXT NOT NULL, folded TEXT NOT NULL, UNIQUE(parent, folded));"
    "CREATE TABLE IF NOT EXISTS vals("
    "  key INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL,"
    "  data TEXT NOT NULL, PRIMARY KEY(key, folded)) WITHOUT ROWID;";

// ---- names ----

locale_t FoldingLocale() {
  // Created once on first use and never freed. When C.UTF-8 is unavailable, newlocale yields
  // (locale_t)0 and FoldRegistryName folds ASCII only.
  static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

size_t CharCount(std::string_view s) {
  size_t count = 0;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). For example, "Ä" is C3 84
  // and counts as 1.
  for (char ch : s) count += (static_cast<uint8_t>(ch) & 0xC0) != 0x80;
  return count;
}

// Splits a key path into its names; false when a name is empty or too long.
bool SplitKey(std::string_view key, std::vector<std::string>* parts) {
  while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
  while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
  // Runs after the edge backslashes are stripped, so "\Software\" becomes just "Software". An
  // empty path leaves parts empty, which means the root.
  parts->clear();
  if (key.empty()) return true;
  size_t start = 0;
  while (true) {
    size_t end = key.find('\\', start);
    std::string_view part = key.substr(start, end == std::string_view::npos ? key.npos : end - start);
    // Rejects doubled separators: "A\\B" has an empty name between them, so the whole path is
    // refused.
    if (part.empty() || CharCount(part) > kMaxKeyNameChars) return false;
    parts->emplace_back(part);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// ---- SQLite plumbing ----

bool IsDamage(int rc) {
  // Extended result codes keep the primary code in the low byte, so the extended variants of
  // CORRUPT still count as damage.
  int primary = rc & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// One connection for one call, with the first SQLite failure remembered.
class Session {
 public:
  ~Session() {
    if (db_ != nullptr) sqlite3_close_v2(db_);
  }
  // Returned by reference so that sqlite3_open_v2 can write the handle straight into the session.
  sqlite3*& db() { return db_; }
  int error() const { return error_; }
  // True when rc is a success code; otherwise remembers it.
  bool Check(int rc) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return true;
    // Only the first failure is kept. Callers test error() != SQLITE_OK after a series of calls
    // instead of after each one.
    if (error_ == SQLITE_OK) error_ = rc;
    return false;
  }
  bool Exec(const char* sql) { return Check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)); }

 private:
  sqlite3* db_ = nullptr;
  int error_ = SQLITE_OK;
};

class Statement {
 public:
  Statement(Session& session, const char* sql) : session_(session) {
    // A failed prepare leaves stmt_ null and records the error. Every later Bind, Step and Run
    // then does nothing, so chained calls need no checks in between.
    session_.Check(sqlite3_prepare_v2(session_.db(), sql, -1, &stmt_, nullptr));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::string_view text) {
    if (stmt_ != nullptr) {
      // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary such as FoldRegistryName's
      // result may be destroyed right after Bind.
      session_.Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT));
    }
    return *this;
  }
  Statement& Bind(int index, int64_t number) {
    if (stmt_ != nullptr) session_.Check(sqlite3_bind_int64(stmt_, index, number));
    return *this;
  }
  // True while there is a row; a failure ends the rows and is remembered.
  bool Step() {
    if (stmt_ == nullptr) return false;
    int rc = sqlite3_step(stmt_);
    session_.Check(rc);
    // SQLITE_DONE passes Check but returns false. Callers tell "no row" from "failure" by looking
    // at session.error() afterwards.
    return rc == SQLITE_ROW;
  }
  bool Run() {
    if (stmt_ == nullptr) return false;
    // For statements without rows: SQLITE_DONE counts as success.
    return session_.Check(sqlite3_step(stmt_));
  }
  int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text), size);
  }

 private:
  Session& session_;
  sqlite3_stmt* stmt_ = nullptr;
};

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Whether the file is a sound database (a missing file counts as sound).
bool FileIsSound(const std::string& file) {
  // A missing file counts as sound, so a waiting process never tries to move a file another
  // process has already moved away.
  if (!FileExists(file)) return true;
  Session s;
  // Opened read-only, so checking can neither create nor change the file.
  if (!s.Check(sqlite3_open_v2(file.c_str(), &s.db(), SQLITE_OPEN_READONLY, nullptr))) {
    return !IsDamage(s.error());
  }
  sqlite3_busy_timeout(s.db(), t_lock_wait_ms);
  Statement check(s, "PRAGMA quick_check(1)");
  // quick_check(1) stops at the first problem and returns the single row "ok" only when there is
  // none.
  if (check.Step()) return check.Text(0) == "ok";
  return !IsDamage(s.error());  // a store that is only busy or unreadable stays where it is
}

std::string AsideName(const std::string& file) {
  char stamp[32];
  time_t now = time(nullptr);
  tm parts{};
  localtime_r(&now, &parts);
  strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &parts);
  std::string base = file + ".corrupt-" + stamp;
  std::string name = base;
  for (int n = 2; FileExists(name); ++n) name = base + "-" + std::to_string(n);
  return name;
}

// Moves a damaged store file (and any journal of it) aside. Several processes
// may find the damage at once: the lock file lets one of them move it, and the
// others then see the sound replacement and leave it alone.
bool SetAsideDamagedStore(const std::string& file) {
  // If the lock file cannot be opened, the check and the move still run, just without being
  // serialized against other processes.
  int lock = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock >= 0) flock(lock, LOCK_EX);
  bool moved = true;
  // The soundness check is repeated under the lock. A process that waited finds the replacement
  // another process made, moves nothing, and returns true so its call is retried.
  if (!FileIsSound(file)) {
    std::string aside = AsideName(file);
    // When the rename fails, the result is false, and Run reports the original damage code instead
    // of retrying.
    moved = rename(file.c_str(), aside.c_str()) == 0;
    if (moved) {
      // A journal left beside the new store would be played into it.
      for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        // Failures to move a journal file are ignored; the store itself has already been moved.
        if (FileExists(file + suffix)) rename((file + suffix).c_str(), (aside + suffix).c_str());
      }
      std::fprintf(stderr,
                   "lumora: the registry store %s was damaged; it was kept as %s and a fresh "
                   "store was started\n",
                   file.c_str(), aside.c_str());
    } else {
      std::fprintf(stderr, "lumora: the registry store %s is damaged and cannot be moved aside\n",
                   file.c_str());
    }
  }
  if (lock >= 0) close(lock);  // also releases the flock
  return moved;
}

// The write flag limits the permission codes that map to kAccessDenied. The same codes during a
// read, such as SQLITE_CANTOPEN, give kStoreFailed.
RegStatus MapFailure(int rc, bool write) {
  int primary = rc & 0xFF;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return RegStatus::kBusy;
  if (write && (primary == SQLITE_READONLY || primary == SQLITE_PERM ||
                primary == SQLITE_CANTOPEN || primary == SQLITE_AUTH)) {
    return RegStatus::kAccessDenied;
  }
  return RegStatus::kStoreFailed;
}

// Opens the store for one call and starts its transaction. A read of a missing
// store, or of one without tables, sees an empty store.
bool Begin(const std::string& file, bool write, Session& s) {
  bool exists = FileExists(file);
  if (write && !exists) {
    std::error_code ignored;
    // Errors are ignored here: if the directory cannot be made, the open below fails and Run maps
    // that failure.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
  }
  // A read of a missing file opens an empty in-memory database instead, so reads never create the
  // file. With the TEMP tables added below, that database answers kNotFound for every key.
  const char* name = (write || exists) ? file.c_str() : ":memory:";
  // SQLITE_OPEN_READWRITE falls back to read-only when the file is write-protected, so readers
  // without write permission can still open it.
  int flags = SQLITE_OPEN_READWRITE | (write ? SQLITE_OPEN_CREATE : 0);
  if (!s.Check(sqlite3_open_v2(name, &s.db(), flags, nullptr))) return false;
  sqlite3_busy_timeout(s.db(), t_lock_wait_ms);
  // BEGIN IMMEDIATE takes the write lock at once, so waiting for another writer happens here,
  // before the body changes anything. A plain BEGIN takes its lock at the first read.
  if (!s.Exec(write ? "BEGIN IMMEDIATE" : "BEGIN")) return false;
  {
    Statement check(s, "PRAGMA quick_check(1)");
    // A row other than "ok" is recorded as SQLITE_CORRUPT so that Run sets the file aside. A
    // failed Step, such as SQLITE_NOTADB, is already recorded and is caught by the check below.
    if (check.Step() && check.Text(0) != "ok") {
      s.Check(SQLITE_CORRUPT);
      return false;
    }
    if (s.error() != SQLITE_OK) return false;
  }
  // Writes create any missing tables inside the same transaction, so the tables are committed
  // together with the first write.
  if (write) return s.Exec(kSchema);
  Statement tables(s, "SELECT count(*) FROM sqlite_master WHERE name IN ('keys', 'vals')");
  if (!tables.Step()) return false;
  if (tables.Int(0) == 2) return true;
  // Temporary tables shadow the (absent) real ones for this connection only.
  const std::string_view kPlain = "CREATE TABLE";
  const std::string_view kTemp = "CREATE TEMP TABLE";
  std::string temp_schema = kSchema;
  // Advancing by the length of the replacement skips the text just inserted. Both CREATE TABLE
  // statements in kSchema are rewritten.
  for (size_t at = 0; (at = temp_schema.find(kPlain, at)) != std::string::npos; at += kTemp.size()) {
    temp_schema.replace(at, kPlain.size(), kTemp);
  }
  // TEMP tables live only in this connection's temp schema, so the file on disk is not touched and
  // Run's rollback discards them.
  return s.Exec(temp_schema.c_str());
}

// Runs `body` in one transaction, committed when it returns kOk and the call
// writes. A damaged store is set aside and the call retried once.
RegStatus Run(const std::string& file, bool write, const std::function<RegStatus(Session&)>& body) {
  // No place for the store (RegistryHiveFile says why): SQLite would take an
  // empty name for a private temporary database, and writes would vanish.
  if (file.empty()) return RegStatus::kStoreFailed;
  // Two passes at most: the second runs only after a damaged store was set aside.
  for (int attempt = 0; attempt < 2; ++attempt) {
    RegStatus status = RegStatus::kStoreFailed;
    int error = SQLITE_OK;
    {
      Session s;
      if (Begin(file, write, s)) {
        status = body(s);
        // If COMMIT fails, its code lands in s.error(), so the call is rolled back and reported as
        // a failure despite the kOk body.
        if (s.error() == SQLITE_OK && write && status == RegStatus::kOk) s.Exec("COMMIT");
      }
      error = s.error();
      // Reads are always rolled back. Writes are undone when the body returns anything but kOk.
      // For example, keys created by MakeKey for a WriteString whose insert fails disappear again.
      // The db() check covers an open that never produced a handle.
      if ((error != SQLITE_OK || status != RegStatus::kOk || !write) && s.db() != nullptr) {
        sqlite3_exec(s.db(), "ROLLBACK", nullptr, nullptr, nullptr);
      }
    }
    // Statuses such as kNotFound or kInvalidName come back with no SQLite error and are returned
    // as they are.
    if (error == SQLITE_OK) return status;
    // A retry happens only after damage on the first attempt, and only when SetAsideDamagedStore
    // succeeded. A store that only looked damaged and proves sound under the lock also allows the
    // retry.
    if (!IsDamage(error) || attempt == 1 || !SetAsideDamagedStore(file)) {
      return MapFailure(error, write);
    }
  }
  // The loop always returns by its second pass; this line only ends the function.
  return RegStatus::kStoreFailed;
}

// ---- keys and values ----

RegStatus FindKey(Session& s, const std::vector<std::string>& parts, int64_t* id) {
  // Walks down one level per name. For "Software\App", it looks up parent 0 with "SOFTWARE", then
  // that row's id with "APP". A missing level with no SQLite error gives kNotFound.
  int64_t current = kRootId;
  for (const std::string& part : parts) {
    Statement find(s, "SELECT id FROM keys WHERE parent = ? AND folded = ?");
    find.Bind(1, current).Bind(2, FoldRegistryName(part));
    if (!find.Step()) return s.error() == SQLITE_OK ? RegStatus::kNotFound : RegStatus::kStoreFailed;
    current = find.Int(0);
  }
  *id = current;
  return RegStatus::kOk;
}

// Must run inside a write transaction. Existing levels keep their first spelling; missing ones are
// inserted with the spelling in parts.
RegStatus MakeKey(Session& s, const std::vector<std::string>& parts, int64_t* id) {
  int64_t current = kRootId;
  for (const std::string& part : parts) {
    std::string folded = FoldRegistryName(part);
    Statement find(s, "SELECT id FROM keys WHERE parent = ? AND folded = ?");
    find.Bind(1, current).Bind(2, folded);
    if (find.Step()) {
      current = find.Int(0);
      continue;
    }
    Statement insert(s, "INSERT INTO keys(parent, name, folded) VALUES(?, ?, ?)");
    if (!insert.Bind(1, current).Bind(2, part).Bind(3, folded).Run()) return RegStatus::kStoreFailed;
    // The new row's id becomes the parent for the next level.
    current = sqlite3_last_insert_rowid(s.db());
  }
  *id = current;
  return RegStatus::kOk;
}

// Resolves `key` and runs `then` with its id.
RegStatus WithKey(const std::string& file, std::string_view key, bool write, bool create,
                  const std::function<RegStatus(Session&, int64_t)>& then) {
  std::vector<std::string> parts;
  // An invalid path fails with kInvalidName before any file is opened.
  if (!SplitKey(key, &parts)) return RegStatus::kInvalidName;
  return Run(file, write, [&](Session& s) {
    int64_t id = kRootId;
    // With empty parts, no lookup runs and id stays kRootId, so then() receives the root.
    RegStatus status = create ? MakeKey(s, parts, &id) : FindKey(s, parts, &id);
    return status == RegStatus::kOk ? then(s, id) : status;
  });
}

}  // namespace

// Negative values are clamped to 0. A busy timeout of 0 turns SQLite's busy handler off, so a
// locked store fails at once with kBusy.
void SetRegistryLockWaitForThisThread(int milliseconds) { t_lock_wait_ms = std::max(0, milliseconds); }
int RegistryLockWaitForThisThread() { return t_lock_wait_ms; }

// Works per code point. For example, "äb" folds to "ÄB", while a byte that is not valid UTF-8,
// such as 0xFF, is copied unchanged.
std::string FoldRegistryName(std::string_view name) {
  locale_t locale = FoldingLocale();
  std::string out;
  out.reserve(name.size());
  for (size_t at = 0; at < name.size();) {
    char32_t c = 0;
    size_t length = DecodeUtf8CodePoint(name, at, &c);
    if (length == 0) {  // not UTF-8: keep the byte as it is
      out += name[at++];
      continue;
    }
    if (c < 0x80) {
      // ASCII is folded directly, so ASCII names match the same way whether or not the locale
      // could be created.
      out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    } else {
      // towupper_l maps one code point to one code point. Without the locale, non-ASCII characters
      // are kept as they are.
      AppendCodePointUtf8(locale != static_cast<locale_t>(0) ? static_cast<char32_t>(towupper_l(c, locale)) : c, out);
    }
    at += length;
  }
  return out;
}

RegStatus RegistryStore::KeyExists(std::string_view key) const {
  return WithKey(file_, key, false, false, [](Session&, int64_t) { return RegStatus::kOk; });
}

RegStatus RegistryStore::CreateKey(std::string_view key) {
  return WithKey(file_, key, true, true, [](Session&, int64_t) { return RegStatus::kOk; });
}

RegStatus RegistryStore::ReadString(std::string_view key, std::string_view name,
                                    std::string* value) const {
  return WithKey(file_, key, false, false, [&](Session& s, int64_t id) {
    Statement read(s, "SELECT data FROM vals WHERE key = ? AND folded = ?");
    read.Bind(1, id).Bind(2, FoldRegistryName(name));
    // A missing value gives kNotFound; a failed Step gives kStoreFailed.
    if (!read.Step()) return s.error() == SQLITE_OK ? RegStatus::kNotFound : RegStatus::kStoreFailed;
    *value = read.Text(0);
    return RegStatus::kOk;
  });
}

RegStatus RegistryStore::WriteString(std::string_view key, std::string_view name,
                                     std::string_view value, bool create_key) {
  return WithKey(file_, key, true, create_key, [&](Session& s, int64_t id) {
    // The empty key path resolves to the root and is refused. Because the status is not kOk, Run
    // rolls back the transaction, including any schema it just created.
    if (id == kRootId) return RegStatus::kInvalidName;  // the hive root holds no values
    // On a case-insensitive name clash, only data is updated, so the value keeps the spelling it
    // was first written with.
    Statement write(s,
                    "INSERT INTO vals(key, name, folded, data) VALUES(?, ?, ?, ?) "
                    "ON CONFLICT(key, folded) DO UPDATE SET data = excluded.data");
    write.Bind(1, id).Bind(2, name).Bind(3, FoldRegistryName(name)).Bind(4, value);
    return write.Run() ? RegStatus::kOk : RegStatus::kStoreFailed;
  });
}

RegStatus RegistryStore::DeleteValue(std::string_view key, std::string_view name) {
  return WithKey(file_, key, true, false, [&](Session& s, int64_t id) {
    Statement erase(s, "DELETE FROM vals WHERE key = ? AND folded = ?");
    if (!erase.Bind(1, id).Bind(2, FoldRegistryName(name)).Run()) return RegStatus::kStoreFailed;
    // sqlite3_changes counts rows from the DELETE alone. Zero rows gives kNotFound, and Run then
    // rolls back an unchanged transaction.
    return sqlite3_changes(s.db()) > 0 ? RegStatus::kOk : RegStatus::kNotFound;
  });
}

RegStatus RegistryStore::DeleteKey(std::string_view key) {
  return WithKey(file_, key, true, false, [&](Session& s, int64_t id) {
    if (id == kRootId) return RegStatus::kInvalidName;
    // The recursive CTE collects the key and every descendant through keys.parent. ?1 lets both
    // statements take the id at index 1.
    const char* kTree =
        "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL "
        "  SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) ";
    Statement values(s, (std::string(kTree) + "DELETE FROM vals WHERE key IN tree").c_str());
    // Values are deleted first: the CTE walks the keys table, and once the key rows are gone it
    // would find no descendants.
    Statement keys(s, (std::string(kTree) + "DELETE FROM keys WHERE id IN tree").c_str());
    // && stops at the first failure, and Run's rollback then undoes the half-done delete.
    bool ok = values.Bind(1, id).Run() && keys.Bind(1, id).Run();
    return ok ? RegStatus::kOk : RegStatus::kStoreFailed;
  });
}

RegStatus RegistryStore::SubkeyNames(std::string_view key, std::vector<std::string>* names) const {
  return WithKey(file_, key, false, false, [&](Session& s, int64_t id) {
    names->clear();
    // Ordering by folded gives case-insensitive order, while the original spelling is what is
    // returned.
    Statement list(s, "SELECT name FROM keys WHERE parent = ? ORDER BY folded");
    list.Bind(1, id);
    while (list.Step()) names->push_back(list.Text(0));
    // Step also ends the loop on a failure, so the session error is checked afterwards.
    return s.error() == SQLITE_OK ? RegStatus::kOk : RegStatus::kStoreFailed;
  });
}

RegStatus RegistryStore::Values(std::string_view key,
                                std::vector<std::pair<std::string, std::string>>* values) const {
  return WithKey(file_, key, false, false, [&](Session& s, int64_t id) {
    values->clear();
    Statement list(s, "SELECT name, data FROM vals WHERE key = ? ORDER BY folded");
    list.Bind(1, id);
    while (list.Step()) values->emplace_back(list.Text(0), list.Text(1));
    // Same rule as SubkeyNames: a failure ends the rows, and the session error decides the status.
    return s.error() == SQLITE_OK ? RegStatus::kOk : RegStatus::kStoreFailed;
  });
}

}  // namespace platform
