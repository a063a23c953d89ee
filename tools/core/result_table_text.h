// The text of messages/results.tsv, built into the tool.
#ifndef TESSALINK_CORE_RESULT_TABLE_TEXT_H
#define TESSALINK_CORE_RESULT_TABLE_TEXT_H

namespace core {

extern const char kResultTableText[];

}  // namespace core

#endif
