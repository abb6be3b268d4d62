#pragma once

#include "cli/CameraSet.h"
#include "cli/TableLayout.h"
#include "core/log/LogEntry.h"
#include "core/run/CameraOutcome.h"

#include <ostream>

// How the command-line tool shows each log row as it is made.
class RowPrinter
{
public:
    virtual ~RowPrinter() = default;
    virtual void Begin() = 0;
    // source and outcome: where the row's camera came from and what it
    // answered; null for the rows of the run itself (001, 002, 003).
    virtual void Print(const LogRow& row, const CameraSource* source, const CameraOutcome* outcome) = 0;
};

// The readable, aligned table; a header line first.
class TablePrinter : public RowPrinter
{
public:
    TablePrinter(std::ostream& out, TableLayout layout) : m_out(out), m_layout(std::move(layout)) {}
    void Begin() override { m_out << m_layout.HeaderLine() << '\n' << std::flush; }
    void Print(const LogRow& row, const CameraSource*, const CameraOutcome*) override
    {
        m_out << m_layout.FormatRow(row) << '\n' << std::flush;
    }

private:
    std::ostream& m_out;
    TableLayout m_layout;
};

// JSON Lines: one object per row, nothing else.
class JsonPrinter : public RowPrinter
{
public:
    explicit JsonPrinter(std::ostream& out) : m_out(out) {}
    void Begin() override {}
    void Print(const LogRow& row, const CameraSource* source, const CameraOutcome* outcome) override;

private:
    std::ostream& m_out;
};
