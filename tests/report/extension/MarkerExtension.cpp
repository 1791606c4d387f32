// A loadable SQLite extension for the tests that show that no connection string makes the
// program load code: loaded as an SQLite extension, or as any library (a driver manager
// loading it as a driver), it creates the file that VOR_TEST_MARKER names.
#include <sqlite3ext.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

SQLITE_EXTENSION_INIT1

namespace {

void mark()
{
    const char* path = std::getenv("VOR_TEST_MARKER");
    if (!path || !*path)
        return;
    const int fd = ::open(path, O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

__attribute__((constructor)) void loaded()
{
    mark();
}

} // namespace

extern "C" int sqlite3_extension_init(sqlite3* /*db*/, char** /*error*/,
                                      const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    mark();
    return SQLITE_OK;
}
