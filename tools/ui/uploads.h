// The bodies of the routes that send files: a file, a zip, or the files of
// a multipart form, each received into the job's directory within the
// handheld's bound. What cannot be taken is raised as a Refusal.
#ifndef TESSALINK_UI_UPLOADS_H
#define TESSALINK_UI_UPLOADS_H

#include <cstdint>
#include <vector>

#include "body_file.h"
#include "job_route.h"
#include "zip_files.h"

namespace httplib {
struct Request;
class ContentReader;
}  // namespace httplib

namespace ui {

// The body's length as the request declares it: 0 when it declares none,
// and beyond any bound when it is no number that fits.
uint64_t DeclaredLength(const httplib::Request &request);

// Reads the body into file, whole and within its bound.
void ReceiveBody(const httplib::ContentReader &reader, BodyFile &file, JobRoute &job);

// The files of a multipart body, each into the job's directory under its
// part's file name; or the plain files of a zip, unpacked there.
std::vector<ZipMember> ReceiveParts(const httplib::ContentReader &reader, JobRoute &job);
std::vector<ZipMember> ReceiveZip(const httplib::ContentReader &reader, JobRoute &job);

}  // namespace ui

#endif
