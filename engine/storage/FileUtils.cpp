// FileUtils — ordered asset search paths, whole-file reads and writes, and the writable directory.
#include "engine/storage/FileUtils.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/base/Log.h"

namespace zen {

namespace fs = std::filesystem;

namespace {

// The error_code overload keeps a missing or inaccessible path from throwing, so it simply counts
// as not a file. Links are followed; folders are refused.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// Reads a whole file; false when it cannot be opened or read.
bool readWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

// Allocated once and never deleted, so it stays usable while other static objects are being
// destroyed at exit.
FileUtils& FileUtils::instance() {
    static FileUtils* utils = new FileUtils();
    return *utils;
}

// A folder already listed keeps its place, even when front is true. Exact text is compared, so
// "res" and "res/" count as two folders.
void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (path.empty()) return;
    for (const std::string& p : paths_)
        if (p == path) return;
    if (front)
        paths_.insert(paths_.begin(), path);
    else
        paths_.push_back(path);
}

// Going through addSearchPath drops empty entries and repeats: {"a", "", "b", "a"} becomes {"a",
// "b"}.
void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    paths_.clear();
    for (const std::string& p : paths) addSearchPath(p);
}

// An empty result is the one sign of failure, and isFileExist and getStringFromFile both rely on
// it. Each call checks the disk again, so files that appear later are found.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (name.front() == '/') return isRegularFile(name) ? name : "";
    for (const std::string& dir : paths_) {
        std::string candidate = joinPath(dir, name);
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) {
        ZLOG_ERROR("FileUtils", "%s not found on the search path", name.c_str());
        return "";
    }
    std::string text;
    if (!readWhole(path, text)) {
        ZLOG_ERROR("FileUtils", "%s could not be read", path.c_str());
        return "";
    }
    return text;
}

// An empty result stands for a missing file, an unreadable one and one of zero bytes alike; call
// isFileExist first where the difference matters.
std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    std::string text = getStringFromFile(name);
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const {
    const fs::path target(fullPath);
    // A bare name such as "save.bin" has no parent part, so folder creation, which refuses an
    // empty name, is skipped.
    if (target.has_parent_path() && !createDirectories(target.parent_path().string())) {
        ZLOG_ERROR("FileUtils", "cannot create the folder of %s", fullPath.c_str());
        return false;
    }
    // Written beside the target and renamed over it, which would replace whatever the name is: only a
    // regular file (or a new name) is ours to replace, never a device, a pipe, a link or a folder.
    std::error_code kindEc;
    // symlink_status looks at the link itself, where status would follow it and report the regular
    // file behind it.
    const fs::file_status kind = fs::symlink_status(target, kindEc);
    if (fs::exists(kind) && !fs::is_regular_file(kind)) {
        ZLOG_ERROR("FileUtils", "will not write %s: it is not a regular file", fullPath.c_str());
        return false;
    }
    // Staying in the same folder keeps the rename within one directory, so readers of the target
    // find the old content or the new, not a half-written file.
    const std::string temp = fullPath + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            ZLOG_ERROR("FileUtils", "cannot write %s", fullPath.c_str());
            return false;
        }
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        // Flushing pushes buffered bytes out now, so a full disk shows in the check below, before
        // the old file is replaced. The enclosing scope then closes the stream ahead of the
        // rename.
        out.flush();
        if (!out) {
            ZLOG_ERROR("FileUtils", "writing %s failed", fullPath.c_str());
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        ZLOG_ERROR("FileUtils", "cannot replace %s: %s", fullPath.c_str(), ec.message().c_str());
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

void FileUtils::setWritablePath(const std::string& dir) {
    if (dir.empty()) {
        writable_.clear();
        return;
    }
    // Callers can append a file name directly because the slash is guaranteed here: "/data" is
    // stored as "/data/".
    writable_ = dir.back() == '/' ? dir : dir + "/";
    if (!createDirectories(writable_))
        ZLOG_ERROR("FileUtils", "cannot create the writable folder %s", writable_.c_str());
}

bool FileUtils::createDirectories(const std::string& dir) {
    if (dir.empty()) return false;
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The outcome is judged by what is on disk, since create_directories also returns false when
    // the folder already existed.
    return fs::is_directory(dir, ec);
}

}  // namespace zen
