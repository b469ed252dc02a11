#pragma once
// The benchmarks' fresh clinic database: a copy of the tests' template when
// CLINIC_TEST_TEMPLATE_DB names one (much faster than running the scripts), else one made from
// the scripts.

#include "db/ClinicDatabase.h"

#include <QFile>
#include <QString>

#include <stdexcept>

namespace benchsupport {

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

} // namespace benchsupport
