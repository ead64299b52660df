/*
 * Checks buffer ranges for the public reads and writes, then hands the bytes to a memory buffer or
 * a C file through the raw operations. Read and Write skip the raw call for a zero count, so an
 * empty buffer's pointer is not passed on. Single-byte calls skip the range check, and the memory
 * stream overrides them to work on its vector directly. Memory reads and writes share one
 * position, so reading back what was written needs the position moved back first.
 */
#include "data/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "data/DataError.h"

namespace {

void CheckRange(size_t size, size_t offset, size_t count) {
    // Subtracting avoids the overflow that offset + count could have: size 10, offset 8, count 3
    // fails as 3 > 2, while offset 10 with count 0 passes.
    if (offset > size || count > size - offset)
        throw DataError("stream: range of " + std::to_string(count) + " bytes at " + std::to_string(offset) +
                        " lies outside a buffer of " + std::to_string(size));
}

}  // namespace

size_t Stream::Read(std::span<uint8_t> buffer, size_t offset, size_t count) {
    CheckRange(buffer.size(), offset, count);
    return count == 0 ? 0 : ReadRaw(buffer.data() + offset, count);
}

int Stream::ReadByte() {
    uint8_t b = 0;
    return ReadRaw(&b, 1) == 1 ? b : -1;
}

void Stream::Write(std::span<const uint8_t> buffer, size_t offset, size_t count) {
    CheckRange(buffer.size(), offset, count);
    if (count > 0) WriteRaw(buffer.data() + offset, count);
}

void Stream::WriteByte(uint8_t byte) {
    WriteRaw(&byte, 1);
}

// MemoryStream

size_t MemoryStream::ReadRaw(uint8_t* dst, size_t count) {
    // The position may lie past the length, where the subtraction below would wrap.
    if (pos_ >= data_.size()) return 0;
    size_t n = std::min(count, data_.size() - pos_);
    std::memcpy(dst, data_.data() + pos_, n);
    pos_ += n;
    return n;
}

int MemoryStream::ReadByte() {
    return pos_ < data_.size() ? data_[pos_++] : -1;
}

void MemoryStream::WriteRaw(const uint8_t* src, size_t count) {
    if (pos_ + count > data_.size()) data_.resize(pos_ + count);
    std::memcpy(data_.data() + pos_, src, count);
    pos_ += count;
}

void MemoryStream::WriteByte(uint8_t byte) {
    if (pos_ >= data_.size()) data_.resize(pos_ + 1);
    data_[pos_++] = byte;
}

// FileStream

FileStream::FileStream(const std::string& path, Mode mode) : path_(path), mode_(mode) {
    file_ = std::fopen(path.c_str(), mode == Mode::Open ? "rb" : "wb");
    if (!file_)
        throw DataError("cannot open " + path + (mode == Mode::Open ? " for reading: " : " for writing: ") +
                        std::strerror(errno));
}

FileStream::~FileStream() {
    if (file_) std::fclose(file_);
}

size_t FileStream::ReadRaw(uint8_t* dst, size_t count) {
    if (!file_) throw DataError(path_ + ": read after close");
    if (mode_ != Mode::Open) throw DataError(path_ + ": not open for reading");
    size_t n = std::fread(dst, 1, count, file_);
    // A short count alone means the end of the file; ferror tells a failed read apart from it.
    if (n < count && std::ferror(file_)) throw DataError(path_ + ": read failed");
    return n;
}

void FileStream::WriteRaw(const uint8_t* src, size_t count) {
    if (!file_) throw DataError(path_ + ": write after close");
    if (mode_ != Mode::Create) throw DataError(path_ + ": not open for writing");
    if (std::fwrite(src, 1, count, file_) != count) throw DataError(path_ + ": write failed");
}

void FileStream::Flush() {
    if (file_ && std::fflush(file_) != 0) throw DataError(path_ + ": write failed: " + std::strerror(errno));
}

void FileStream::Close() {
    if (!file_) return;
    std::FILE* f = file_;
    // Cleared before closing, because fclose ends the handle even when it fails and the destructor
    // must not close it again.
    file_ = nullptr;
    if (std::fclose(f) != 0) throw DataError(path_ + ": write failed on close: " + std::strerror(errno));
}
