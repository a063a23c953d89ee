/*
 * Wraps a stage file made beside the destination: Create makes and notes it, Commit renames it
 * over the destination, and the destructor unlinks any stage still set when the object goes.
 */
#include "staged_output.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include <unistd.h>

#include "local_io.h"
#include "temporary_place.h"

namespace core {

namespace {

std::string StageDirectoryFor(const std::string &destination)
{
    if (destination == kStandardStream)
        return TemporaryRoot();
    const size_t slash = destination.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // E.g. "out/list.txt" gives "out", "list.txt" gives "." and "/list" gives "/"; staying beside
    // the destination keeps the rename on one file system.
    return slash == 0 ? "/" : destination.substr(0, slash);
}

}  // namespace

StagedOutput::StagedOutput(std::string destination) : m_destination(std::move(destination)) {}

StagedOutput::~StagedOutput()
{
    if (m_stage.empty())
        return;
    ::unlink(m_stage.c_str());
    ForgetStageFile(m_stage);
}

std::string StagedOutput::Create()
{
    const int error = MakeFreshPlace(StageDirectoryFor(m_destination), PlaceKind::kFile, m_stage);
    if (error == 0)
        NoteStageFile(m_stage);
    return error == 0 ? "" : "cannot create a file beside '" + m_destination + "': " + std::strerror(error);
}

std::string StagedOutput::Commit()
{
    if (m_destination == kStandardStream)
        return CopyToStandardOutput(m_stage);
    if (std::rename(m_stage.c_str(), m_destination.c_str()) != 0)
        return "cannot store '" + m_destination + "': " + std::strerror(errno);
    // The path now names the destination, so it is unnoted and cleared and neither the destructor
    // nor a handler unlinks it.
    ForgetStageFile(m_stage);
    m_stage.clear();
    return "";
}

}  // namespace core
