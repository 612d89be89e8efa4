/*
 * Turns one command line into one of four operations on pack files: building a pack from a
 * directory tree, printing its index, reading its entries through, or copying one entry out.
 * runCinepack strips the flags, picks the operation by name and operand count, and passes it a
 * Context with the output streams, the force flag and the file access. list and check go through
 * openPack and see the index records as stored, while extract looks its entry up through
 * PackFileSystem. Failures, thrown ones included, are reported by Context::fail, whose result
 * becomes the exit code.
 */
#include "tools/cinepack/cinepack_command.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "cinefeed/file_system/ascii_lower_case.h"
#include "cinefeed/file_system/common_file_system.h"
#include "cinefeed/file_system/os_file_access.h"
#include "cinefeed/file_system/pack_buffer.h"
#include "cinefeed/file_system/pack_file_system.h"
#include "cinefeed/file_system/pack_index_reader.h"
#include "cinefeed/file_system/utf16_text.h"
#include "tools/cinepack/pack_writer.h"

namespace cinepack {
namespace {
using lks::file_system::CommonFileSystem;
using lks::file_system::PackFileSystem;
using lks::file_system::PackStatus;
using lks::file_system::utf8FromUtf16;
using lks::file_system::WidePath;

const char kUsage[] =
    "usage: cinepack [--force] create OUT.pack ROOT   pack every file under ROOT\n"
    "       cinepack list PACK                       print name, offset and size of each entry\n"
    "       cinepack [--force] extract PACK NAME [OUT]  write one entry to OUT (default: its file name)\n"
    "       cinepack check PACK                      validate the index and every entry's range\n"
    "--force lets create and extract replace an existing output file.\n";

// Keeps references to the caller's streams, so it must not outlive them.
struct Context {
  Context(std::ostream& out, std::ostream& err) : out(out), err(err) {}

  std::ostream& out;
  std::ostream& err;
  bool force = false;
  CommonFileSystem files;

  // Returns the exit code so that an operation can report and leave in one statement. openPack and
  // refuseToOverwrite return something else and drop it.
  int fail(const std::string& message) {
    err << "cinepack: " << message << "\n";
    return kFailure;
  }
};

// True means the message is already written and the caller only has to return kFailure.
bool refuseToOverwrite(Context& context, const WidePath& path) {
  if (context.force || !context.files.exists(path)) return false;
  context.fail(utf8FromUtf16(path) + ": already exists (use --force to replace it)");
  return true;
}

int create(Context& context, const WidePath& output, const WidePath& root) {
  std::string error;
  std::vector<PackSource> sources = collectPackSources(root, error);
  if (!error.empty()) return context.fail(error);
  // Asked before the output is opened, so a refusal leaves the old file untouched.
  if (refuseToOverwrite(context, output)) return kFailure;
  // Replacing a pack inside the tree must not pack the half-written pack.
  const auto outputPath = lks::file_system::os::nativePath(output);
  // equivalent compares the files themselves, not the spelling of their paths, so the output is
  // found in the tree however either path is written. When the output does not exist yet the call
  // gives false and nothing is dropped.
  sources.erase(std::remove_if(sources.begin(), sources.end(),
                               [&](const PackSource& source) {
                                 std::error_code ignored;
                                 return std::filesystem::equivalent(
                                     lks::file_system::os::nativePath(source.path), outputPath, ignored);
                               }),
                sources.end());
  // The inner block ends the output stream's life before the removal below, since Windows can
  // refuse to delete a file that is still open.
  bool written = false;
  {
    auto out = context.files.openOutput(output);
    if (!out) return context.fail(utf8FromUtf16(output) + ": cannot be created");
    written = writePack(sources, *out, error);
  }
  if (!written) {
    std::error_code ignored;
    std::filesystem::remove(outputPath, ignored);  // no half pack left behind
    return context.fail(error);
  }
  context.out << utf8FromUtf16(output) << ": " << sources.size() << " entries\n";
  return kSuccess;
}

// Reads the index with names as stored; null after reporting when unusable.
std::shared_ptr<std::istream> openPack(Context& context, const WidePath& path, lks::file_system::PackIndex& index) {
  auto stream = context.files.openInput(path);
  if (!stream) {
    context.fail(utf8FromUtf16(path) + ": " + describe(PackStatus::cannotOpen));
    return nullptr;
  }
  index = lks::file_system::readPackIndex(*stream->rdbuf());
  if (index.status != PackStatus::ok) {
    context.fail(utf8FromUtf16(path) + ": not a valid pack: " + describe(index.status));
    return nullptr;
  }
  return stream;
}

// The stream from openPack is only tested and then dropped, because the records are already in
// memory.
int list(Context& context, const WidePath& packPath) {
  lks::file_system::PackIndex index;
  if (!openPack(context, packPath, index)) return kFailure;
  for (const auto& record : index.records) {
    context.out << utf8FromUtf16(record.name) << "\t" << record.entry.offset << "\t" << record.entry.size << "\n";
  }
  return kSuccess;
}

// Goes further than the index validation in openPack: the bytes of each entry are read through as
// well. Clashing names only cause a warning and leave the exit code at kSuccess.
int check(Context& context, const WidePath& packPath) {
  lks::file_system::PackIndex index;
  auto stream = openPack(context, packPath, index);
  if (!stream) return kFailure;
  auto pack = std::make_shared<lks::file_system::SharedPackStream>();
  pack->stream = stream;
  // Lower-cased name to the stored name of the latest entry that has it.
  std::map<std::wstring, std::wstring> seen;
  std::uint64_t bytes = 0;
  std::vector<char> sink(static_cast<std::size_t>(lks::file_system::PackBuffer::kChunkSize));
  for (const auto& record : index.records) {
    const std::int64_t start = record.entry.offset;
    lks::file_system::PackBuffer buffer(pack, start, start + record.entry.size);
    std::int64_t read = 0;
    // Only a result of zero or less ends the loop; a short read just adds to the count. An empty
    // entry reads 0 bytes, which matches its size.
    for (std::streamsize got; (got = buffer.sgetn(sink.data(), static_cast<std::streamsize>(sink.size()))) > 0;) {
      read += got;
    }
    if (read != record.entry.size) {
      return context.fail(utf8FromUtf16(packPath) + ": entry \"" + utf8FromUtf16(record.name) +
                          "\" cannot be read in full");
    }
    bytes += record.entry.size;
    // emplace leaves an existing value alone, so previous still holds the earlier name for the
    // warning. Intro.ivf and intro.IVF share the key intro.ivf.
    const auto [previous, fresh] = seen.emplace(lks::file_system::asciiLowerCase(record.name), record.name);
    if (!fresh) {
      context.err << "cinepack: warning: \"" << utf8FromUtf16(previous->second) << "\" and \""
                  << utf8FromUtf16(record.name) << "\" differ only in case; the later one is used\n";
      // With three such names, the second warning then pairs the second name with the third.
      previous->second = record.name;
    }
  }
  context.out << utf8FromUtf16(packPath) << ": ok, " << index.records.size() << " entries, " << bytes
              << " bytes of data\n";
  return kSuccess;
}

// The default output of extract: the entry's last name segment.
WidePath defaultOutputFor(const WidePath& name) {
  // Both separators count: movies/intro.ivf gives intro.ivf, a name without a separator is kept
  // whole, and one that ends in a separator gives an empty result.
  const auto slash = name.find_last_of(L"/\\");
  WidePath base = slash == WidePath::npos ? name : name.substr(slash + 1);
  // These name directories, not files. The empty result makes extract ask for an explicit output.
  if (base == L"." || base == L"..") base.clear();
  return base;
}

// The output is opened only after the pack has proved valid and the entry has been found, so a
// wrong name or a damaged pack creates no file.
int extract(Context& context, const WidePath& packPath, const WidePath& name, WidePath output) {
  if (output.empty()) output = defaultOutputFor(name);
  if (output.empty()) return context.fail("the entry name gives no file name; name the output");
  auto packStream = context.files.openInput(packPath);
  if (!packStream) return context.fail(utf8FromUtf16(packPath) + ": " + describe(PackStatus::cannotOpen));
  PackFileSystem pack(packStream);
  if (pack.status() != PackStatus::ok) {
    return context.fail(utf8FromUtf16(packPath) + ": not a valid pack: " + describe(pack.status()));
  }
  auto in = pack.openInput(name);
  if (!in) return context.fail(utf8FromUtf16(packPath) + ": no entry \"" + utf8FromUtf16(name) + "\"");
  if (refuseToOverwrite(context, output)) return kFailure;
  auto out = context.files.openOutput(output);
  if (!out) return context.fail(utf8FromUtf16(output) + ": cannot be created");
  // Not "<< rdbuf()": that fails on an empty entry.
  std::vector<char> buffer(1 << 16);
  // read reports failure on the last, partly filled buffer, so gcount decides whether bytes are
  // left to write. An entry of 70000 bytes gives 65536, then a failed read with 4464, then 0,
  // which ends the loop.
  while (in->read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in->gcount() > 0) {
    out->write(buffer.data(), in->gcount());
  }
  // Flushed before the test, so that an error in writing buffered bytes is seen too.
  out->flush();
  if (!*out) return context.fail(utf8FromUtf16(output) + ": cannot be written");
  return kSuccess;
}

}  // namespace

int runCinepack(const std::vector<std::wstring>& arguments, std::ostream& out, std::ostream& err) {
  Context context(out, err);
  std::vector<std::wstring> words;
  for (const auto& argument : arguments) {
    // Flags count at any position, even after the operands, so an operand spelled like a flag
    // cannot be passed.
    if (argument == L"-f" || argument == L"--force") {
      context.force = true;
    } else if (argument == L"-h" || argument == L"--help") {
      out << kUsage;
      return kSuccess;
    } else {
      words.push_back(argument);
    }
  }
  const auto usageError = [&](const std::string& message) {
    err << "cinepack: " << message << "\n" << kUsage;
    return kUsageError;
  };
  if (words.empty()) return usageError("no command given");
  const std::wstring& command = words[0];
  // words is not empty here, so the subtraction cannot wrap.
  const std::size_t operands = words.size() - 1;
  try {
    if (command == L"create" && operands == 2) return create(context, words[1], words[2]);
    if (command == L"list" && operands == 1) return list(context, words[1]);
    if (command == L"check" && operands == 1) return check(context, words[1]);
    if (command == L"extract" && (operands == 2 || operands == 3)) {
      return extract(context, words[1], words[2], operands == 3 ? words[3] : WidePath());
    }
  } catch (const std::exception& failure) {
    return context.fail(failure.what());
  }
  // Reached only when no branch above returned, so a known command name here means that its
  // operand count was wrong.
  if (command == L"create" || command == L"list" || command == L"check" || command == L"extract") {
    return usageError("wrong number of operands for " + utf8FromUtf16(command));
  }
  return usageError("unknown command \"" + utf8FromUtf16(command) + "\"");
}

}  // namespace cinepack
