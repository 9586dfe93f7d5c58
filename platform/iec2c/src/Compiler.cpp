/*
 * Runs the compiler from the command line down to the written files. runCommandLine turns the
 * arguments into a request, compile reads the library folder and the source, and compileText
 * parses them into one Unit and generates three texts. compile writes those texts only if no error
 * was counted; on a failure in any of its steps it removes the three output files. Messages travel
 * back in the result and are printed at the end, and the exit code is 0 or 1.
 */
#include "Compiler.h"

#include "CodeGen.h"
#include "Lexer.h"
#include "Parser.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace iec2c {

CompileResult compileText(const std::string &sourceName, const std::string &text,
    const std::vector<std::pair<std::string, std::string>> &libraries, TextOutput &out)
{
    CompileResult result;
    Diagnostics diag;
    Unit unit;
    int srcFile = diag.addFile(sourceName); // file 0: the program, so position-less warnings name it
    // Libraries are parsed before the program into the same unit, but their file numbers start at
    // 1, so the sorted messages show the program's first.
    for (auto &lib : libraries) {
        int f = diag.addFile(lib.first);
        Lexer lx(lib.second, f, diag);
        Parser p(lx, diag);
        p.parseInto(unit, true);
    }
    {
        Lexer lx(text, srcFile, diag);
        Parser p(lx, diag);
        p.parseInto(unit, false);
    }
    Output o;
    CodeGen gen(unit, diag);
    gen.generate(o);
    // The texts are handed over even after errors, so a caller has to look at ok before using
    // them. Warnings leave ok true.
    out.header = std::move(o.header);
    out.source = std::move(o.source);
    out.variables = std::move(o.variables);
    result.messages = diag.lines();
    result.ok = diag.errorCount() == 0;
    return result;
}

static bool readFile(const fs::path &p, std::string &text)
{
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

static bool writeFile(const fs::path &p, const std::string &text)
{
    // The text goes to a neighbour such as POUS.h.tmp and is then renamed, so a write that breaks
    // off does not leave half a file under the real name.
    fs::path tmp = p;
    tmp += ".tmp";
    {
        // The inner block closes the stream before the rename. The flush is tested because
        // buffered text may meet a full disk only then.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << text;
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    fs::rename(tmp, p, ec);
    return !ec;
}

CompileResult compile(const CompileRequest &request)
{
    CompileResult result;
    std::error_code ec;
    // Made absolute first: a bare prog.st has an empty parent path, which could not serve as the
    // default output folder.
    fs::path src = fs::absolute(request.source, ec);
    const fs::path dir = request.outputDir.empty() ? src.parent_path() : fs::path(request.outputDir);
    // a refused program leaves no files of an earlier run to be built as if they were its own
    auto refused = [&](CompileResult r) {
        for (const char *name : {"POUS.h", "Res0.c", "VARIABLES.csv"}) {
            // With an error code, removing a file that does not exist passes quietly instead of
            // throwing.
            std::error_code gone;
            fs::remove(dir / name, gone);
        }
        r.ok = false;
        return r;
    };
    std::string text;
    if (!readFile(src, text)) {
        result.messages.push_back("iec2c: error: cannot read " + src.string());
        return refused(result);
    }
    std::vector<std::pair<std::string, std::string>> libs;
    if (!request.libraryDir.empty()) {
        std::vector<fs::path> files;
        // Only regular files directly in the folder count, and the extension must be exactly .st.
        // A folder that cannot be opened is reported through ec after the loop.
        for (auto &e : fs::directory_iterator(request.libraryDir, ec))
            if (e.is_regular_file() && e.path().extension() == ".st")
                files.push_back(e.path());
        if (ec) {
            result.messages.push_back("iec2c: error: cannot read the library folder " + request.libraryDir);
            return refused(result);
        }
        // Directory order is unspecified; sorting gives the same parse order and file numbers on
        // each run.
        std::sort(files.begin(), files.end());
        for (auto &f : files) {
            std::string t;
            if (!readFile(f, t)) {
                result.messages.push_back("iec2c: error: cannot read " + f.string());
                return refused(result);
            }
            libs.emplace_back(fs::absolute(f).string(), t);
        }
    }
    TextOutput out;
    result = compileText(src.string(), text, libs, out);
    if (!result.ok)
        return refused(result);
    fs::create_directories(dir, ec);
    // The writes stop at the first failure, and refused then removes those already done, so the
    // three files do not come from different runs.
    if (!writeFile(dir / "POUS.h", out.header) || !writeFile(dir / "Res0.c", out.source)
        || !writeFile(dir / "VARIABLES.csv", out.variables)) {
        result.messages.push_back("iec2c: error: cannot write into " + dir.string());
        return refused(result);
    }
    return result;
}

int runCommandLine(int argc, char **argv)
{
    CompileRequest req;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An -I or -T as the last argument has no value to take and ends up as an unknown option
        // below.
        if ((a == "-I" || a == "-T") && i + 1 < argc) {
            (a == "-I" ? req.libraryDir : req.outputDir) = argv[++i];
        } else if (a.size() > 2 && a.compare(0, 2, "-I") == 0) {
            req.libraryDir = a.substr(2);
        } else if (a.size() > 2 && a.compare(0, 2, "-T") == 0) {
            req.outputDir = a.substr(2);
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "iec2c: error: unknown option %s\n", a.c_str());
            return 1;
        } else {
            // With several file names the last one wins.
            req.source = a;
        }
    }
    if (req.source.empty()) {
        std::fprintf(stderr, "usage: iec2c -I <library folder> -T <output folder> <file.st>\n");
        return 1;
    }
    CompileResult r = compile(req);
    for (auto &m : r.messages)
        std::fprintf(stderr, "%s\n", m.c_str());
    return r.ok ? 0 : 1;
}

} // namespace iec2c
