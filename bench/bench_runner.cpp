// tessaro-bench: measures Tessaro on synthetic tenders of 2,000, 20,000 and
// 100,000 positions and prints one table. scripts/bench.sh builds and runs it.
//
//   tessaro-bench --build DIR [--ref-build DIR] [--work DIR]
//                 [--sizes N,N,...] [--runs R] [--seed S] [--keep]
//
// Every figure is the median of R runs (default 5) of a separate process,
// timed from its start to its end, with the peak resident memory from
// wait4(). Each command runs alternately with its reference on the same
// files, so both see the same machine load:
//
//   load     tessaro-cli info          vs  wc -l of the same files, and
//                                          vs  wc -l plus touching as much
//                                          fresh memory as the load's peak
//                                          (tessaro-bench-touch)
//   totals   tessaro-cli totals        vs  the load alone
//   price    tessaro-cli price --from  vs  cp of the same files
//            (a price list that sets every position; files restored
//            before each run, untimed)
//   pack     tessaro-cli pack          vs  bzip2 -9 -c of the packed bytes
//   unpack   tessaro-cli unpack        vs  bzip2 -d -c of the packed stream
//   grid     tessaro-bench-grid        (load + RebuildGrid, offscreen) vs
//                                          the core load
//
// With --ref-build, the load and the totals also run with the tessaro-cli of
// a second build (an earlier version of the program, say), alternately on
// the same files, with their time, processor time and peak memory.
//
// The growth columns divide a cost at one size by the cost at the size
// before; linear growth gives the ratio of the sizes, n log n a little more.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Spawns each command as a process of its own, times it from outside, and turns the collected
// figures into one text table on stdout. For every size, Measure builds the input files, runs the
// commands in turns and files each result under a short series name; PrintTable later looks up the
// same names, so the two must agree on their spelling. Medians are taken only when the table is
// printed. A command that fails ends the whole program through Fail, which quotes the shared log,
// so main has to set the log path before anything is run.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The figures of one finished process. Measure also uses copies of it as carriers for values the
// grid benchmark reports about itself, so dWallMs does not have to come from the clock in Run.
struct CRun {
    double dWallMs = 0.0;
    double dCpuMs = 0.0; // user + system
    long nMaxRssKb = 0;
};

// Filled by main and then held by reference in CBench, so it must outlive the bench.
struct COptions {
    std::string strBuild;
    std::string strRefBuild; // empty: no reference build
    std::string strWork;
    // The order matters for the table: each growth column compares a size with the one listed
    // before it, so sizes given smallest first read as growth.
    std::vector<long> listSizes{2000, 20000, 100000};
    int nRuns = 5;
    unsigned long nSeed = 451;
    bool bKeep = false;
};

// Empty until main has created the work folder; Fail then prints its message alone, without a tail
// of the log.
std::string g_strLog; // stderr of every command goes here

// Ends the process with std::exit, so no caller has to handle an error result, and the locals of
// the callers are not destroyed. The work folder stays as it was at the time of the failure.
[[noreturn]] void Fail(const std::string& strWhat) {
    std::cerr << "tessaro-bench: " << strWhat << "\n";
    if (!g_strLog.empty()) {
        std::ifstream log(g_strLog);
        std::stringstream text;
        text << log.rdbuf();
        std::string strText = text.str();
        // Every command appends to the same log, so the last 2,000 bytes belong to the latest
        // commands, the failed one among them if it wrote anything.
        if (strText.size() > 2000)
            strText = "..." + strText.substr(strText.size() - 2000);
        if (!strText.empty())
            std::cerr << "last messages of the commands (" << g_strLog << "):\n" << strText << "\n";
    }
    std::exit(1);
}

// Runs a command, stdout to strStdout, stderr appended to the log, with
// extra environment variables; fails the benchmark on a non-zero exit.
CRun Run(const std::vector<std::string>& listArgs, const std::string& strStdout = "/dev/null",
         const std::vector<std::string>& listEnv = {}) {
    // The pointers refer to the strings in listArgs, which live until Run returns. The cast is
    // needed because posix_spawnp takes char* const[]; it does not write to the strings. A null
    // pointer must close the list.
    std::vector<char*> argv;
    for (const std::string& str : listArgs)
        argv.push_back(const_cast<char*>(str.c_str()));
    argv.push_back(nullptr);
    // The strings are collected completely before a pointer to one is taken: a vector that grows
    // moves its strings, and short ones keep their text inside the object, so pointers taken
    // earlier would dangle.
    std::vector<std::string> listEnvironment;
    for (char** p = environ; *p; ++p)
        listEnvironment.emplace_back(*p);
    for (const std::string& str : listEnv)
        listEnvironment.push_back(str);
    std::vector<char*> envp;
    for (const std::string& str : listEnvironment)
        envp.push_back(const_cast<char*>(str.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With an empty stdin a command that asks a question reads end of file and cannot hang the
    // benchmark waiting for the terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Truncated on each run, so a caller that reads the file back, as for the grid line, sees the
    // output of this run only.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, strStdout.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Appended, unlike stdout, because all the commands share this file.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, g_strLog.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);

    // Taken after the argument lists and file actions are ready, so the time covers the creation
    // of the process and its run but not this preparation.
    const auto start = std::chrono::steady_clock::now();
    pid_t nPid = 0;
    // Searches PATH for a name without a slash, which is how wc, cp and bzip2 are found. The error
    // comes back as the return value, so it is passed to strerror in place of errno.
    const int nError = posix_spawnp(&nPid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (nError != 0)
        Fail(listArgs[0] + ": cannot be started: " + std::strerror(nError));
    int nStatus = 0;
    struct rusage usage {};
    // A signal can interrupt the wait before the child has ended; EINTR therefore repeats it, and
    // any other error is final. wait4 reaps this child and gives the resource usage of this child,
    // where getrusage(RUSAGE_CHILDREN) would mix in the earlier ones.
    while (::wait4(nPid, &nStatus, 0, &usage) < 0)
        if (errno != EINTR)
            Fail("wait4 failed");
    const auto end = std::chrono::steady_clock::now();

    // A child killed by a signal has no exit status and is reported as -1. Stopping here keeps the
    // time of a command that broke off early out of the medians.
    if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0) {
        std::string strCommand;
        for (const std::string& str : listArgs)
            strCommand += (strCommand.empty() ? "" : " ") + str;
        Fail("failed (status " + std::to_string(WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1) +
             "): " + strCommand);
    }
    CRun run;
    run.dWallMs = std::chrono::duration<double, std::milli>(end - start).count();
    // Seconds and microseconds are added separately and both brought to milliseconds: 1 s 250,000
    // us of user time and 0 s 50,000 us of system time give 1000 + 300 = 1300 ms.
    run.dCpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    // Linux reports this value in kilobytes, the unit tessaro-bench-touch is handed and the table
    // converts from.
    run.nMaxRssKb = usage.ru_maxrss;
    return run;
}

// Runs a shell command line (for preparations that are not timed).
void Shell(const std::string& strCommand) {
    // Goes through Run, so a failing preparation stops the benchmark too; the returned figures are
    // dropped. The shell is needed for the redirections in the command lines.
    Run({"/bin/sh", "-c", strCommand});
}

// Takes the list by value because it sorts it, leaving the series in the order of the runs. {3, 1,
// 2} gives the middle value 2; {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5. An empty list gives NaN,
// which the table prints as "-".
double Median(std::vector<double> list) {
    if (list.empty())
        return std::nan("");
    std::sort(list.begin(), list.end());
    const size_t n = list.size();
    return n % 2 ? list[n / 2] : (list[n / 2 - 1] + list[n / 2]) / 2.0;
}

// The runs of one measured command.
struct CSeries {
    // The three lists grow together, one entry per run, but each median is taken on its own: the
    // median time and the median memory may come from different runs.
    std::vector<double> listWall;
    std::vector<double> listCpu;
    std::vector<double> listRss;
    void Add(const CRun& run) {
        listWall.push_back(run.dWallMs);
        listCpu.push_back(run.dCpuMs);
        listRss.push_back(static_cast<double>(run.nMaxRssKb));
    }
    double Wall() const { return Median(listWall); }
    double Cpu() const { return Median(listCpu); }
    double RssKb() const { return Median(listRss); }
};

// A file that cannot be opened gives an empty string, not an error. The callers notice it
// themselves: the packed file is checked for its length, and Field stops when a name is absent.
std::string ReadFile(const std::string& strPath) {
    std::ifstream file(strPath, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// "name=value" out of the line the grid benchmark prints.
double Field(const std::string& strLine, const std::string& strName) {
    // Takes the first place where the name and "=" occur, even inside a longer name. A new field
    // printed ahead of another must therefore not end in that one's name: "preload_ms=" before
    // "load_ms=" would be read in its place.
    const size_t nAt = strLine.find(strName + "=");
    if (nAt == std::string::npos)
        Fail("the grid benchmark printed no " + strName + ": " + strLine);
    return std::atof(strLine.c_str() + nAt + strName.size() + 1);
}

// Uses the overload with an error code so that a missing file ends in Fail, with the tail of the
// log, and not in an exception.
long long FileSize(const std::string& strPath) {
    std::error_code ec;
    const auto n = fs::file_size(strPath, ec);
    if (ec)
        Fail(strPath + ": " + ec.message());
    return static_cast<long long>(n);
}

// Results of one size.
struct CSizeResult {
    long nPositions = 0;
    long long nSetBytes = 0; // three tender files + compressed hierarchy file
    long long nOneBytes = 0; // one tender file + hierarchy file uncompressed
    // Keyed by the short names that Measure writes and PrintTable reads, such as "load" or "wc".
    std::map<std::string, CSeries> mapSeries;
    // For adding runs: creates the series on first use. The const readers below use find instead,
    // so a name that was not measured gives NaN and leaves no empty series behind.
    CSeries& operator[](const std::string& strName) { return mapSeries[strName]; }
    double Wall(const std::string& strName) const {
        auto it = mapSeries.find(strName);
        return it == mapSeries.end() ? std::nan("") : it->second.Wall();
    }
    double Cpu(const std::string& strName) const {
        auto it = mapSeries.find(strName);
        return it == mapSeries.end() ? std::nan("") : it->second.Cpu();
    }
    double RssKb(const std::string& strName) const {
        auto it = mapSeries.find(strName);
        return it == mapSeries.end() ? std::nan("") : it->second.RssKb();
    }
};

// Knows where the programs of the build lie and runs the measurements of one size at a time.
// Nothing is carried from one size to the next except the paths and the environment settings.
class CBench {
public:
    explicit CBench(const COptions& options) : m_options(options) {
        m_strGen = options.strBuild + "/bench/tessaro-gen";
        m_strCli = options.strBuild + "/src/cli/tessaro-cli";
        m_strGrid = options.strBuild + "/bench/tessaro-bench-grid";
        m_strTouch = options.strBuild + "/bench/tessaro-bench-touch";
        // Checked before any tender is generated, so an incomplete build is reported at once and
        // not after minutes of measuring.
        for (const std::string& str : {m_strGen, m_strCli, m_strGrid, m_strTouch})
            if (!fs::exists(str))
                Fail(str + " is missing: build with -DTESSARO_BUILD_BENCH=ON");
        if (!options.strRefBuild.empty()) {
            m_strRefCli = options.strRefBuild + "/src/cli/tessaro-cli";
            if (!fs::exists(m_strRefCli))
                Fail(m_strRefCli + " is missing: build tessaro-cli in the reference build");
        }
        m_strTmp = options.strWork + "/tmp";
        fs::create_directories(m_strTmp);
        // The tool's private temporary folder goes into the work folder.
        m_listEnv = {"TMPDIR=" + m_strTmp, "QT_QPA_PLATFORM=offscreen", "LC_ALL=C",
                     "XDG_RUNTIME_DIR=" + m_strTmp};
    }

    CSizeResult Measure(long nPositions);

private:
    // Both builds get the same arguments and environment; bReference changes nothing but the
    // program started. The reference path is empty without a reference build, so callers test
    // m_strRefCli first.
    CRun Cli(const std::vector<std::string>& listArgs, const std::string& strStdout = "/dev/null",
             bool bReference = false) {
        std::vector<std::string> list{bReference ? m_strRefCli : m_strCli, "--lang", "de"};
        list.insert(list.end(), listArgs.begin(), listArgs.end());
        return Run(list, strStdout, m_listEnv);
    }
    // At least one run, whatever was given: atoi turns text that is no number into 0, and without
    // a run every series would be missing.
    int Runs() const { return std::max(1, m_options.nRuns); }

    // A reference, not a copy: main's options have to live as long as the bench.
    const COptions& m_options;
    std::string m_strGen, m_strCli, m_strRefCli, m_strGrid, m_strTouch, m_strTmp;
    std::vector<std::string> m_listEnv;
};

// Prepares the files of one size, then makes nRuns passes in which every command runs once, and
// returns the raw series. The preparation goes through the same Run but its figures are not added
// to a series.
CSizeResult CBench::Measure(long nPositions) {
    CSizeResult result;
    result.nPositions = nPositions;
    const std::string strDir = m_options.strWork + "/n" + std::to_string(nPositions);
    // Clears what an earlier session with --keep, or one that failed, may have left, so old files
    // cannot mix with the new ones.
    fs::remove_all(strDir);
    // The empty entry makes the folder itself; the others hold the files that the timed commands
    // change or write.
    for (const char* psz : {"", "/price", "/unpack", "/ref"})
        fs::create_directories(strDir + psz);
    const std::string strSeed = std::to_string(m_options.nSeed);
    const std::string strN = std::to_string(nPositions);
    const int nRuns = Runs();
    // Progress goes to stderr, which leaves stdout to the table when it is redirected into a file.
    std::cerr << "  " << nPositions << " positions: generating…\n";

    // The tender of three files with a hierarchy file, and a price list that
    // sets every position; a one-file tender with hierarchy file to pack.
    const std::string strSet = strDir + "/Set";
    const std::string strOne = strDir + "/One";
    // The seed is passed to both generator calls, so a repeated session with the same --seed and
    // sizes asks for the same tenders.
    Run({m_strGen, "--positions", strN, "--files", "3", "--hierarchy", "--prices", "--seed",
         strSeed, "--quiet", "--price-list", strDir + "/all.tsv", strSet});
    Run({m_strGen, "--positions", strN, "--files", "1", "--hierarchy", "--prices", "--seed",
         strSeed, "--quiet", strOne});
    // The hierarchy file comes last. The cp reference takes the first three entries only, while wc
    // reads all four.
    const std::vector<std::string> listSetFiles{strSet + ".01S", strSet + ".02S", strSet + ".03S",
                                                strSet + ".01E"};
    for (const std::string& str : listSetFiles)
        result.nSetBytes += FileSize(str);

    // The bytes a packed file holds (the tender file, then the hierarchy
    // file uncompressed), packed once, and its bzip2 stream on its own.
    Shell("bzip2 -d -c '" + strOne + ".01E' > '" + strDir + "/One.hierarchy'");
    Shell("cat '" + strOne + ".01S' '" + strDir + "/One.hierarchy' > '" + strDir +
          "/One.packbytes'");
    result.nOneBytes = FileSize(strDir + "/One.packbytes");
    const std::string strPacked = strDir + "/One.VSIA";
    Cli({"pack", strOne + ".01S", strPacked});
    {
        // The fixed part of the longer header is 6 + 4 * 5 = 26 bytes, so the length test also
        // covers the reads at offsets 10 and 14 below.
        const std::string strBytes = ReadFile(strPacked);
        if (strBytes.size() < 26 || strBytes.compare(0, 6, "SIA_BZ") != 0)
            Fail(strPacked + ": not a packed file");
        // Reads four bytes as a little-endian number: 05 01 00 00 gives 5 + 256 = 261. Each byte
        // goes through unsigned char first, because a plain char of 0x80 or more may be negative
        // and would set the higher bits as well.
        auto u32 = [&](size_t n) {
            return static_cast<uint32_t>(static_cast<unsigned char>(strBytes[n])) |
                   static_cast<uint32_t>(static_cast<unsigned char>(strBytes[n + 1])) << 8 |
                   static_cast<uint32_t>(static_cast<unsigned char>(strBytes[n + 2])) << 16 |
                   static_cast<uint32_t>(static_cast<unsigned char>(strBytes[n + 3])) << 24;
        };
        // Six bytes of signature, then five 4-byte fields if the one at offset 10 is 3 and four
        // otherwise, then as many further bytes as the field at offset 14 says. With 20 there, the
        // stream starts at 6 + 20 + 20 = 46 or at 6 + 16 + 20 = 42.
        const size_t nHeader = 6 + 4 * (u32(10) == 3 ? 5 : 4) + u32(14);
        // What follows the header is written out unchanged, so that plain bzip2 can decompress the
        // same stream that unpack has to.
        std::ofstream(strDir + "/One.stream.bz2", std::ios::binary)
            .write(strBytes.data() + nHeader,
                   static_cast<std::streamsize>(strBytes.size() - nHeader));
    }

    std::cerr << "  " << nPositions << " positions: measuring (" << nRuns << " runs each)…\n";
    // One pass runs each command once, rather than one command nRuns times in a row, so a slow
    // phase of the machine is spread over a command and its reference alike.
    for (int i = 0; i < nRuns; ++i) {
        // load and totals of the set
        result["wc"].Add(
            Run({"wc", "-l", listSetFiles[0], listSetFiles[1], listSetFiles[2], listSetFiles[3]}));
        // Kept in a variable because its peak memory is the argument of the touch run that
        // follows; each pass thus uses the peak of its own load.
        const CRun load = Cli({"info", strSet + ".01S"});
        result["load"].Add(load);
        result["touch"].Add(Run({m_strTouch, std::to_string(load.nMaxRssKb)}));
        result["totals"].Add(Cli({"totals", strSet + ".01S"}));
        if (!m_strRefCli.empty()) {
            result["refload"].Add(Cli({"info", strSet + ".01S"}, "/dev/null", true));
            result["reftotals"].Add(Cli({"totals", strSet + ".01S"}, "/dev/null", true));
        }

        // price every position and save, on a fresh copy
        Shell("cp '" + strSet + ".01S' '" + strSet + ".02S' '" + strSet + ".03S' '" + strSet +
              ".01E' '" + strDir + "/price/'");
        result["price"].Add(
            Cli({"price", strDir + "/price/Set.01S", "--from", strDir + "/all.tsv"}));
        // Copies into the "ref" folder; from the second pass on it overwrites the copies of the
        // pass before.
        result["cp"].Add(
            Run({"cp", listSetFiles[0], listSetFiles[1], listSetFiles[2], strDir + "/ref/"}));

        // pack and unpack of the one-file tender
        fs::remove(strDir + "/out.VSIA");
        // The old output was removed first, so every pass creates the file anew and none meets the
        // result of the last one.
        result["pack"].Add(Cli({"pack", strOne + ".01S", strDir + "/out.VSIA"}));
        result["bzip2"].Add(
            Run({"bzip2", "-9", "-c", strDir + "/One.packbytes"}, strDir + "/ref/out.bz2"));
        fs::remove_all(strDir + "/unpack");
        fs::create_directories(strDir + "/unpack");
        fs::copy_file(strPacked, strDir + "/unpack/One.VSIA");
        // The folder was emptied and given a new copy of the packed file just before, outside the
        // timing, so each pass starts from a folder with that one file.
        result["unpack"].Add(Cli({"unpack", strDir + "/unpack/One.VSIA"}));
        result["bunzip2"].Add(
            Run({"bzip2", "-d", "-c", strDir + "/One.stream.bz2"}, strDir + "/ref/out.plain"));

        // the grid
        const std::string strOut = strDir + "/grid.txt";
        // The process prints its own figures, which exclude starting Qt and creating the window.
        // Run's wall time includes both and is kept only in "gridprocess".
        CRun grid = Run({m_strGrid, strSet + ".01S"}, strOut, m_listEnv);
        const std::string strLine = ReadFile(strOut);
        // Copies the outer run and replaces the time and processor time by those of the load
        // alone. The peak memory stays that of the whole process.
        CRun inner = grid;
        inner.dWallMs = Field(strLine, "load_ms");
        inner.dCpuMs = Field(strLine, "load_cpu_ms");
        result["grid"].Add(inner);
        // Only the wall time is replaced here and in the copies below; their processor time is
        // still that of the whole process, so Cpu("rebuild") or Cpu("usable") would not be the
        // cost of that step.
        CRun rebuild = grid;
        rebuild.dWallMs = Field(strLine, "rebuild_ms");
        result["rebuild"].Add(rebuild);
        CRun usable = grid;
        usable.dWallMs = Field(strLine, "usable_ms");
        result["usable"].Add(usable);
        // Bytes, not milliseconds: the series keeps its median all the same.
        CRun bytes = grid;
        bytes.dWallMs = Field(strLine, "grid_bytes");
        result["gridbytes"].Add(bytes);
        // The unchanged outer run, from which the table takes the peak memory.
        result["gridprocess"].Add(grid);
    }
    if (!m_options.bKeep)
        fs::remove_all(strDir);
    return result;
}

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------
std::string Grouped(long long n) {
    // Inserts from the right so that the positions still to come stay valid: "1234567" becomes
    // "1234,567" at 4 and "1,234,567" at 1. Meant for n >= 0, as a minus sign would count as a
    // digit; Ms sends negative values through its other branch.
    std::string str = std::to_string(n);
    for (int i = static_cast<int>(str.size()) - 3; i > 0; i -= 3)
        str.insert(static_cast<size_t>(i), ",");
    return str;
}

// Below 10 ms one decimal is kept, above it whole milliseconds: 3.14 gives "3.1 ms", 1234.5 gives
// "1,235 ms". Differences such as totals - load can fall below zero through noise and take the
// first branch.
std::string Ms(double d) {
    if (std::isnan(d))
        return "-";
    char sz[32];
    if (d < 10)
        std::snprintf(sz, sizeof(sz), "%.1f ms", d);
    else
        std::snprintf(sz, sizeof(sz), "%s ms", Grouped(std::llround(d)).c_str());
    return sz;
}

// Catches infinity as well as NaN, so a ratio with a missing series or a zero divisor prints "-"
// and the callers can divide without a test.
std::string Fixed(double d, int nDecimals, const char* pszUnit) {
    if (std::isnan(d) || std::isinf(d))
        return "-";
    char sz[32];
    std::snprintf(sz, sizeof(sz), "%.*f%s", nDecimals, d, pszUnit);
    return sz;
}

std::string Mb(double dBytes) {
    return Fixed(dBytes / 1e6, dBytes < 1e7 ? 2 : 1, " MB");
}

// Writes rows as they come, with a label, one cell per size and one growth cell per pair of
// neighbouring sizes. It holds a reference to the results, which must outlive it, and remembers
// whether any row was marked.
class CTable {
public:
    explicit CTable(const std::vector<CSizeResult>& listResults) : m_listResults(listResults) {}

    void Header() {
        std::vector<std::string> list{"positions"};
        for (const CSizeResult& r : m_listResults)
            list.push_back(Grouped(r.nPositions));
        for (size_t i = 1; i < m_listResults.size(); ++i) {
            // The ratio of the sizes, which linear growth would reach: 2,000 to 20,000 gives
            // "x10", 20,000 to 100,000 gives "x5.0". The bound 9.95 drops the decimal from where
            // it would round to 10.0.
            const double dStep =
                static_cast<double>(m_listResults[i].nPositions) / m_listResults[i - 1].nPositions;
            list.push_back("growth x" + Fixed(dStep, dStep < 9.95 ? 1 : 0, ""));
        }
        Line(list);
        Rule();
    }
    void Rule() {
        // Each size has a value cell and each but the first a growth cell, every cell with a space
        // before it: three sizes give 38 + 13 * 5 = 103 dashes. The unsigned arithmetic needs at
        // least one size, which main ensures.
        std::cout << std::string(kFirst + (kCell + 1) * (2 * m_listResults.size() - 1), '-')
                  << "\n";
    }

    // A row of values per size, formatted by fn, with growth factors of the
    // value when bGrowth.
    template <class F, class G>
    void Row(const std::string& strLabel, F fnText, G fnValue, bool bGrowth) {
        // fnText makes the cell text and fnValue the number behind it for the growth factor; the
        // two should read the same series. fnValue is not called when bGrowth is false.
        std::vector<std::string> list{strLabel};
        for (const CSizeResult& r : m_listResults)
            list.push_back(fnText(r));
        if (bGrowth)
            for (size_t i = 1; i < m_listResults.size(); ++i)
                list.push_back(Growth(i, fnValue));
        Line(list);
    }

    void Note(const std::string& strText) { std::cout << strText << "\n"; }

    // Set by the rows as they are printed, so it is complete only after the last one.
    bool Superlinear() const { return m_bSuperlinear; }

private:
    static constexpr size_t kFirst = 38;
    static constexpr size_t kCell = 12;

    // Besides making the text it updates m_bSuperlinear, so it is not const. A missing value or a
    // cost of zero or less before the step gives "-" and leaves the flag alone.
    template <class G> std::string Growth(size_t i, G fnValue) {
        const double dBefore = fnValue(m_listResults[i - 1]);
        const double dAfter = fnValue(m_listResults[i]);
        if (std::isnan(dBefore) || std::isnan(dAfter) || dBefore <= 0)
            return "-";
        const double dGrowth = dAfter / dBefore;
        const double n0 = static_cast<double>(m_listResults[i - 1].nPositions);
        const double n1 = static_cast<double>(m_listResults[i].nPositions);
        // n log n from one size to the next, with 10 % for noise
        const double dLimit = n1 * std::log(n1) / (n0 * std::log(n0)) * 1.10;
        // From 2,000 to 20,000 positions n log n grows by 10 * 9.90 / 7.60 = 13.0, and with the
        // margin the limit is about 14.3: a factor of 14 passes, 15 is marked. The base of the
        // logarithm cancels out.
        const bool bOver = dGrowth > dLimit;
        m_bSuperlinear = m_bSuperlinear || bOver;
        return Fixed(dGrowth, 2, bOver ? " !" : "");
    }

    void Line(const std::vector<std::string>& list) {
        std::string strLine = list[0];
        // the label may hold multi-byte characters: pad by characters
        size_t nChars = 0;
        // In UTF-8 the bytes after the first of a character have the form 10xxxxxx; leaving them
        // out counts a two-byte letter as one column.
        for (unsigned char ch : list[0])
            nChars += (ch & 0xC0) != 0x80;
        // A label that fills the column or exceeds it still gets one space, so it never runs into
        // the first value.
        strLine += std::string(nChars < kFirst ? kFirst - nChars : 1, ' ');
        for (size_t i = 1; i < list.size(); ++i) {
            const std::string& str = list[i];
            strLine += ' ';
            strLine += std::string(str.size() < kCell ? kCell - str.size() : 0, ' ') + str;
        }
        std::cout << strLine << "\n";
    }

    const std::vector<CSizeResult>& m_listResults;
    bool m_bSuperlinear = false;
};

// Every row is built from small functions that take a series name and return a function of one
// result. They capture the bare pointer, which holds because the names are string literals. A
// misspelt name raises no error but prints "-".
void PrintTable(const std::vector<CSizeResult>& listResults, bool bReference) {
    CTable table(listResults);
    auto wall = [](const char* psz) { return [psz](const CSizeResult& r) { return r.Wall(psz); }; };
    auto ms = [](const char* psz) {
        return [psz](const CSizeResult& r) { return Ms(r.Wall(psz)); };
    };
    // Divides one median by the other; it is not the median of the ratios within each pass.
    auto ratio = [](const char* pszA, const char* pszB) {
        return [pszA, pszB](const CSizeResult& r) {
            return Fixed(r.Wall(pszA) / r.Wall(pszB), 1, "x");
        };
    };
    // Fills the value argument of rows without growth, where it is not called.
    auto none = [](const CSizeResult&) { return std::nan(""); };

    table.Header();
    table.Row(
        "tender: 3 files + .01E",
        [](const CSizeResult& r) { return Mb(static_cast<double>(r.nSetBytes)); },
        [](const CSizeResult& r) { return static_cast<double>(r.nSetBytes); }, true);
    table.Rule();
    table.Row("load: tessaro-cli info", ms("load"), wall("load"), true);
    table.Row("  ref: wc -l, same files", ms("wc"), wall("wc"), true);
    table.Row("  load / wc -l", ratio("load", "wc"), none, false);
    table.Row("  ref: fresh memory of the load's peak", ms("touch"), wall("touch"), true);
    // The divisor adds up two plain costs a load has in any case, reading the bytes and touching
    // the memory: with 20 ms for wc, 30 ms for touch and 100 ms for the load the row shows 2.0x.
    table.Row(
        "  load / (wc -l + fresh memory)",
        [](const CSizeResult& r) {
            return Fixed(r.Wall("load") / (r.Wall("wc") + r.Wall("touch")), 1, "x");
        },
        none, false);
    table.Row(
        "  load throughput",
        [](const CSizeResult& r) {
            // Bytes to MB and milliseconds to seconds: 50,000,000 bytes in 250 ms give 50 / 0.25 =
            // 200 MB/s.
            return Fixed(r.nSetBytes / 1e6 / (r.Wall("load") / 1000.0), 0, " MB/s");
        },
        none, false);
    // These rows are left out without a reference build, since their series are then not measured.
    if (bReference) {
        table.Row("  ref: load of the reference build", ms("refload"), wall("refload"), true);
        table.Row("  load / reference build", ratio("load", "refload"), none, false);
    }
    table.Row("totals: tessaro-cli totals", ms("totals"), wall("totals"), true);
    table.Row(
        "  totals - load",
        [&](const CSizeResult& r) { return Ms(r.Wall("totals") - r.Wall("load")); }, none, false);
    if (bReference) {
        table.Row("  ref: totals of the reference build", ms("reftotals"), wall("reftotals"), true);
        table.Row("  totals / reference build", ratio("totals", "reftotals"), none, false);
    }
    table.Row("price all + save: tessaro-cli price", ms("price"), wall("price"), true);
    table.Row("  ref: cp of the 3 files", ms("cp"), wall("cp"), true);
    table.Row("  price / cp", ratio("price", "cp"), none, false);
    table.Row(
        "  price - load (set + save)",
        [&](const CSizeResult& r) { return Ms(r.Wall("price") - r.Wall("load")); }, none, false);
    table.Rule();
    table.Row(
        "one file + .01E, packed bytes",
        [](const CSizeResult& r) { return Mb(static_cast<double>(r.nOneBytes)); },
        [](const CSizeResult& r) { return static_cast<double>(r.nOneBytes); }, true);
    table.Row("pack: tessaro-cli pack", ms("pack"), wall("pack"), true);
    table.Row("  ref: bzip2 -9 -c, same bytes", ms("bzip2"), wall("bzip2"), true);
    table.Row("  pack / bzip2", ratio("pack", "bzip2"), none, false);
    table.Row("unpack: tessaro-cli unpack", ms("unpack"), wall("unpack"), true);
    table.Row("  ref: bzip2 -d -c, same stream", ms("bunzip2"), wall("bunzip2"), true);
    table.Row(
        "  unpack / bzip2 -d",
        [](const CSizeResult& r) { return Fixed(r.Wall("unpack") / r.Wall("bunzip2"), 2, "x"); },
        none, false);
    table.Rule();
    table.Row("grid: load + RebuildGrid, offscreen", ms("grid"), wall("grid"), true);
    table.Row("  of which RebuildGrid", ms("rebuild"), wall("rebuild"), true);
    table.Row("  grid / core load", ratio("grid", "load"), none, false);
    table.Row("grid: to a usable grid, window shown", ms("usable"), wall("usable"), true);
    // This series holds bytes in place of milliseconds, hence Fixed with its own unit and not
    // ms().
    table.Row(
        "grid: memory of the rows per position",
        [](const CSizeResult& r) { return Fixed(r.Wall("gridbytes"), 0, " B"); }, none, false);
    table.Rule();
    auto cpu = [](const char* psz) { return [psz](const CSizeResult& r) { return r.Cpu(psz); }; };
    auto cpuMs = [](const char* psz) {
        return [psz](const CSizeResult& r) { return Ms(r.Cpu(psz)); };
    };
    table.Note("processor time (user + system) of the same runs:");
    table.Row("  load", cpuMs("load"), cpu("load"), true);
    if (bReference)
        table.Row("  load of the reference build", cpuMs("refload"), cpu("refload"), true);
    table.Row("  totals", cpuMs("totals"), cpu("totals"), true);
    table.Row("  price all + save", cpuMs("price"), cpu("price"), true);
    table.Row("  pack", cpuMs("pack"), cpu("pack"), true);
    table.Row("  unpack", cpuMs("unpack"), cpu("unpack"), true);
    // Comes from load_cpu_ms, so unlike the other rows of this block it covers the load inside the
    // process and not the whole run.
    table.Row("  grid: load + RebuildGrid", cpuMs("grid"), cpu("grid"), true);
    table.Rule();
    auto rss = [](const char* psz) {
        // A MB is 1024 KB here, while Mb counts in powers of ten: 204,800 KB print as "200 MB".
        return [psz](const CSizeResult& r) { return Fixed(r.RssKb(psz) / 1024.0, 0, " MB"); };
    };
    auto rssValue = [](const char* psz) {
        return [psz](const CSizeResult& r) { return r.RssKb(psz); };
    };
    auto rssPerByte = [](const char* psz) {
        return [psz](const CSizeResult& r) {
            // Peak memory in bytes per byte of the tender. It divides by the size of the
            // three-file set, so it fits only commands that load that set, as info and the grid
            // do.
            return Fixed(r.RssKb(psz) * 1024.0 / r.nSetBytes, 1, "x");
        };
    };
    table.Row("peak RSS: tessaro-cli info", rss("load"), rssValue("load"), true);
    table.Row("  / tender size", rssPerByte("load"), none, false);
    if (bReference) {
        table.Row("peak RSS: reference build's info", rss("refload"), rssValue("refload"), true);
        table.Row(
            "  info / reference build",
            [](const CSizeResult& r) {
                return Fixed(r.RssKb("load") / r.RssKb("refload"), 2, "x");
            },
            none, false);
    }
    table.Row("peak RSS: grid process", rss("gridprocess"), rssValue("gridprocess"), true);
    table.Row("  / tender size", rssPerByte("gridprocess"), none, false);
    table.Rule();
    table.Note("Medians of wall-clock time per process unless marked; the grid rows time the load "
               "inside the");
    table.Note("process. Growth: cost at one size / cost at the size before; \"!\" marks growth "
               "above n log n (+10 %).");
    // Must follow the last row, because each row can still set the flag.
    if (table.Superlinear())
        table.Note("Some cost grew faster than n log n (marked \"!\").");
}

// Skips empty items, so "2000,,20000" gives two sizes. A text of commas only gives an empty list,
// which main turns down with the usage message.
std::vector<long> ParseSizes(const std::string& str) {
    std::vector<long> list;
    std::stringstream in(str);
    std::string strItem;
    while (std::getline(in, strItem, ','))
        if (!strItem.empty())
            list.push_back(std::atol(strItem.c_str()));
    return list;
}

} // namespace

int main(int argc, char** argv) {
    COptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        // An option that stands last without its value matches no branch and so ends in the usage
        // message, never reading past argv.
        const bool bValue = i + 1 < argc;
        if (strArg == "--build" && bValue)
            options.strBuild = argv[++i];
        else if (strArg == "--ref-build" && bValue)
            options.strRefBuild = argv[++i];
        else if (strArg == "--work" && bValue)
            options.strWork = argv[++i];
        else if (strArg == "--sizes" && bValue)
            options.listSizes = ParseSizes(argv[++i]);
        else if (strArg == "--runs" && bValue)
            options.nRuns = std::atoi(argv[++i]);
        else if (strArg == "--seed" && bValue)
            options.nSeed = std::strtoul(argv[++i], nullptr, 10);
        else if (strArg == "--keep")
            options.bKeep = true;
        else {
            std::cerr << "usage: tessaro-bench --build DIR [--ref-build DIR] [--work DIR] [--sizes "
                         "N,N,...] [--runs R] [--seed S] [--keep]\n";
            return 1;
        }
    }
    if (options.strBuild.empty() || options.listSizes.empty()) {
        std::cerr << "usage: tessaro-bench --build DIR [--ref-build DIR] [--work DIR] [--sizes "
                     "N,N,...] [--runs R] [--seed S] [--keep]\n";
        return 1;
    }
    // The commands receive paths built from this one; made absolute they begin with "/" and cannot
    // be taken for an option.
    options.strBuild = fs::absolute(options.strBuild).string();
    if (!options.strRefBuild.empty())
        options.strRefBuild = fs::absolute(options.strRefBuild).string();
    // Derived after strBuild has become absolute, and only when --work was not given.
    if (options.strWork.empty())
        options.strWork = options.strBuild + "/bench-work";
    options.strWork = fs::absolute(options.strWork).string();
    fs::create_directories(options.strWork);
    // Has to be set before the first Run, which opens this path for stderr. The folder must exist
    // by then, as opening a file does not create it.
    g_strLog = options.strWork + "/commands.log";
    // Run only appends, so without emptying the log here Fail could quote messages of an earlier
    // session.
    std::ofstream(g_strLog, std::ios::trunc).close();

    auto loadavg = [] {
        std::string str = ReadFile("/proc/loadavg");
        // The nested finds reach the third space and keep what stands before it: "0.52 0.58 0.59
        // 1/467 1234" gives "0.52 0.58 0.59". If the file cannot be read the result is an empty
        // string.
        return str.substr(0, str.find(' ', str.find(' ', str.find(' ') + 1) + 1));
    };
    // Read before the first command, because the benchmark itself raises the load; the report
    // shows both values so that a busy machine can be recognised.
    const std::string strLoadBefore = loadavg();
    const auto start = std::chrono::steady_clock::now();
    CBench bench(options);
    std::vector<CSizeResult> listResults;
    for (long n : options.listSizes)
        listResults.push_back(bench.Measure(n));
    const double dSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    char szDate[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(szDate, sizeof(szDate), "%Y-%m-%d %H:%M", std::localtime(&now));
    std::cout << "\nTessaro benchmarks, " << szDate << ", " << ::sysconf(_SC_NPROCESSORS_ONLN)
              << " cores, load average " << strLoadBefore << " before and " << loadavg()
              << " after, " << Fixed(dSeconds, 0, " s") << " measuring\n";
    std::cout << "Build: " << options.strBuild;
    if (!options.strRefBuild.empty())
        std::cout << "; reference build: " << options.strRefBuild;
    // Repeats the lower bound of CBench::Runs, which is private; the two must stay the same for
    // the report to name the real number of runs.
    std::cout << "; seed " << options.nSeed << "; runs per figure: " << std::max(1, options.nRuns)
              << "\n\n";
    // The same condition decides in CBench whether the reference series are measured, so the table
    // asks for them exactly when they exist.
    PrintTable(listResults, !options.strRefBuild.empty());
    return 0;
}
