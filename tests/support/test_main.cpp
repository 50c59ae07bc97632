/*
 * Keeps a table from a name to a test entry point, filled by registrations that run before main,
 * and runs the entry the first argument names under the kind of application it asks for. An absent
 * or unknown name lists the names and ends with status 2.
 */
#include "test_main.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

namespace {

struct Entry
{
    AppKind kind;
    TestRun run;
};

// A local static is built at its first use, so registrations in other source files can run before
// this file's own statics are set up.
std::map<std::string, Entry> &registry()
{
    static std::map<std::string, Entry> files;
    return files;
}

}  // namespace

bool registerTestFile(const char *sourceFile, AppKind kind, TestRun run)
{
    registry()[QFileInfo(QString::fromUtf8(sourceFile)).completeBaseName().toStdString()] = {kind, run};
    return true;
}

bool registerTestChild(const char *name, AppKind kind, TestRun run)
{
    registry()[name] = {kind, run};
    return true;
}

}  // namespace velmora::test

int main(int argc, char **argv)
{
    using namespace velmora::test;
    const auto found = argc > 1 ? registry().find(argv[1]) : registry().end();
    if (found == registry().end()) {
        std::fprintf(stderr, "usage: %s <test file> [Qt Test options]; the files here:\n", argv[0]);
        for (const auto &[name, entry] : registry())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // The test sees itself as the program, without the file name.
    std::vector<char *> args{argv[0]};
    // A found name means argc is at least 2, so argv + 2 is at most the end.
    args.insert(args.end(), argv + 2, argv + argc);
    // Taken before the closing null pointer is added, which argc does not count.
    int count = int(args.size());
    args.push_back(nullptr);
    const Entry entry = found->second;
    std::unique_ptr<QCoreApplication> app;
    if (entry.kind == AppKind::Widgets) {
        QApplication::setAttribute(Qt::AA_Use96Dpi, true);
        // As the application has it: the GL video back end needs the widgets' contexts shared.
        QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        app = std::make_unique<QApplication>(count, args.data());
    } else {
        app = std::make_unique<QCoreApplication>(count, args.data());
    }
    return entry.run(count, args.data());
}
