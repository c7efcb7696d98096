#pragma once
// The fixture of the tests that start real processes: the programs the launcher starts are
// stand-ins (shell scripts) in a folder of the test's own that PATH names first, and the texts
// of the message boxes shown are recorded.

#include "messagebox.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace virn::testing {

class StandInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        m_savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin()) + ":" + m_savedPath);
        ui::testing::setMessageHandler(
            [this](const ui::testing::ShownMessage& message) { messages << message.text; });
    }
    // PATH and the stand-ins' variables as they were before the test.
    void TearDown() override
    {
        qputenv("PATH", m_savedPath);
        for (const char* name : m_variables)
            qunsetenv(name);
        ui::testing::reset();
    }

    QString path(const QString& relative) const { return QDir(temp.path()).filePath(relative); }
    QString bin() const { return path("bin"); }

    /// Writes the stand-in `program` in bin(): the shell script `script`, which its owner runs.
    void writeStandIn(const QString& program, const QByteArray& script) const
    {
        const QString file = QDir(bin()).filePath(program);
        writeFile(file, script);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    /// Sets the environment variable `name`, which the stand-ins read, for this test.
    void setForStandIns(const char* name, const QString& value)
    {
        qputenv(name, QFile::encodeName(value));
        m_variables.push_back(name);
    }

    QTemporaryDir temp;
    QStringList messages;

private:
    QByteArray m_savedPath;
    std::vector<const char*> m_variables;
};

} // namespace virn::testing
