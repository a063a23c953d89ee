// The port doctor's findings as JSON, as `tessalink doctor --json` prints
// them for scripts and the Python package:
// {"device": "/dev/ttyUSB0", "opens": false,
//  "summary": "/dev/ttyUSB0: permission denied (group dialout)",
//  "advice": ["me is not in the group dialout: ..."],
//  "findings": [{"check": "permission", "what": "permission denied (group dialout)",
//                "advice": [...], "blocks": true}]}
// summary and advice are the words of a failure to open: the first finding,
// and every finding's advice (PortDiagnosis::AdviceLines).
#ifndef TESSALINK_CORE_PORT_DOCTOR_JSON_H
#define TESSALINK_CORE_PORT_DOCTOR_JSON_H

#include <string>

#include "port_doctor.h"

namespace core {

std::string PortDiagnosisJson(const PortDiagnosis &diagnosis);

}  // namespace core

#endif
