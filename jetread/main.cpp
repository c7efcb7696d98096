// virn-jetread FILE TABLE [FIELD...]: writes table TABLE of the Jet file FILE to standard output
// as the message the programs decode (see jetmessage.h). With FIELDs, only those columns are
// read, the first of any type and the others text. The programs start it for every Jet file
// they read, so that a hostile file can neither crash nor hang them; its limits of memory
// and processor time it sets itself, before it opens the file.
#include "jetextract.h"

#include "jetmessage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The exit statuses the programs tell apart from a message.
constexpr int kUsage = 2;
constexpr int kNoOutput = 3;

// Processor time the reading may take: far beyond what the largest quest takes.
constexpr rlim_t kCpuSeconds = 30;
// Memory beyond the table's own bound: the program, libmdb and the pages it copies.
constexpr rlim_t kMemoryBase = rlim_t(256) << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

void limit(int resource, rlim_t value)
{
    rlimit current{};
    if (::getrlimit(resource, &current) != 0)
        return;
    if (current.rlim_max != RLIM_INFINITY && value > current.rlim_max)
        value = current.rlim_max;
    current.rlim_cur = value;
    current.rlim_max = value;
    ::setrlimit(resource, &current);
}

bool writeAll(const std::string& bytes)
{
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= size_t(n);
    }
    return true;
}

std::string errorMessage(std::uint32_t status)
{
    std::string message(virn::jetmessage::kStart, virn::jetmessage::kMarkerSize);
    const std::uint32_t words[] = {status, 0};
    message.append(reinterpret_cast<const char*>(words), sizeof words);
    message.append(virn::jetmessage::kEnd, virn::jetmessage::kMarkerSize);
    return message;
}

// The message for the file at `path`, mapped into memory whole.
std::string read(const char* path, const char* table, const std::vector<std::string>& fields)
{
    using namespace virn;
    // O_NONBLOCK: should the name have become a FIFO since the caller checked it, opening it
    // must not wait for a writer; the type is checked again below.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errorMessage(errno == ENOENT ? jetmessage::kFileNotFound
                                            : jetmessage::kUnrecognizedFormat);
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
        ::close(fd);
        return errorMessage(jetmessage::kUnrecognizedFormat);
    }
    const auto size = size_t(status.st_size);
    // AddressSanitizer maps its shadow memory as data, terabytes of it: a sanitized build of
    // this program must run without the memory limit (its time limit still holds).
    if (!kAddressSanitizer)
        limit(RLIMIT_DATA, kMemoryBase + rlim_t(jetmessage::memoryLimit(size)) * 2);
    // MAP_POPULATE: every page is read, so map them all at once.
    void* image = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (image == MAP_FAILED)
        return errorMessage(jetmessage::kDatabaseDamaged);
    std::string message = jetextract::extractTable(image, size, table, fields);
    ::munmap(image, size);
    return message;
}

} // namespace

int main(int argc, char** argv)
{
    // libmdb reads its options and character sets from the environment; none applies here.
    ::clearenv();
    limit(RLIMIT_CPU, kCpuSeconds);
    limit(RLIMIT_CORE, 0);
    if (argc < 3) {
        std::fputs("usage: virn-jetread FILE TABLE [FIELD...]\n", stderr);
        return kUsage;
    }
    const std::vector<std::string> fields(argv + 3, argv + argc);
    return writeAll(read(argv[1], argv[2], fields)) ? 0 : kNoOutput;
}
