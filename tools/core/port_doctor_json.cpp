/*
 * Serialises a PortDiagnosis into one JSON object, putting the verdict, summary and advice lines
 * from its methods next to each finding's own fields, in order.
 */
#include "port_doctor_json.h"

#include <nlohmann/json.hpp>

namespace core {

std::string PortDiagnosisJson(const PortDiagnosis &diagnosis)
{
    nlohmann::json findings = nlohmann::json::array();
    for (const PortFinding &finding : diagnosis.findings)
        findings.push_back(
            {{"check", finding.check}, {"what", finding.what}, {"advice", finding.advice}, {"blocks", finding.blocks}});
    // Indent -1 writes a single line, and false leaves non-ASCII characters unescaped.
    const nlohmann::json document = {{"device", diagnosis.device},
                                     {"opens", diagnosis.Opens()},
                                     {"summary", diagnosis.Summary()},
                                     {"advice", diagnosis.AdviceLines()},
                                     {"findings", findings}};
    // A device path is bytes: what is no UTF-8 becomes U+FFFD.
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace core
