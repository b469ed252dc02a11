#pragma once
// What the benchmarks share: their "--name=value" options, and a fresh clinic database (a copy
// of the tests' template when CLINIC_TEST_TEMPLATE_DB names one, much faster than running the
// scripts, else one made from the scripts).

#include "db/ClinicDatabase.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace benchsupport {

// The command line of a benchmark: each "--name=value" a benchmark reads is taken out; the
// rest (the program name first) goes to the benchmark library. The last of repeated options wins.
class Options {
public:
    Options(int argc, char **argv) : m_args(argv, argv + argc) {}

    // "--name=N" into `value`, at least `min`.
    Options &number(const char *name, int &value, int min = std::numeric_limits<int>::min())
    {
        for (const char *v : take(name))
            value = std::max(min, std::atoi(v));
        return *this;
    }
    Options &text(const char *name, QString &value)
    {
        for (const char *v : take(name))
            value = QString::fromLocal8Bit(v);
        return *this;
    }
    std::vector<char *> rest() const { return m_args; }

private:
    std::vector<const char *> take(const char *name)
    {
        const std::string prefix = std::string("--") + name + "=";
        std::vector<const char *> values;
        for (auto it = m_args.size() > 1 ? m_args.begin() + 1 : m_args.end(); it != m_args.end();) {
            if (std::strncmp(*it, prefix.c_str(), prefix.size()) == 0) {
                values.push_back(*it + prefix.size());
                it = m_args.erase(it);
            } else {
                ++it;
            }
        }
        return values;
    }
    std::vector<char *> m_args;
};

// Windows of a benchmark draw offscreen unless the run names a platform.
inline void offscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Makes the database `params.database`; throws when it cannot.
inline void makeClinicDatabase(const fb::ConnectParams &params)
{
    const QString templ = qEnvironmentVariable("CLINIC_TEST_TEMPLATE_DB");
    if (!templ.isEmpty() && QFile::exists(templ)) {
        if (!QFile::copy(templ, params.database))
            throw std::runtime_error("cannot copy the template database");
        QFile(params.database).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    } else {
        clinicdb::createClinicDatabase(params);
    }
}

// A folder of its own for a benchmark's databases on the loopback server of the test run
// (--server=1), named after `bench`; null, with the reason on stderr, when the run has no server.
inline std::unique_ptr<QTemporaryDir> serverFolder(const char *bench)
{
    auto dir = std::make_unique<QTemporaryDir>(
        QDir(qEnvironmentVariable("CLINIC_TEST_FB_DIR")).filePath(QString::fromLatin1(bench) + QStringLiteral("-XXXXXX")));
    if (qEnvironmentVariableIsEmpty("CLINIC_TEST_FB_HOST") || !dir->isValid()) {
        fprintf(stderr, "--server=1 needs CLINIC_TEST_FB_HOST, _PORT, _USER, _PASSWORD and _DIR\n");
        return nullptr;
    }
    return dir;
}

} // namespace benchsupport
