/*
 * Provides the engine's single, immutable default services instance, created on first call.
 */
#include "report/ReportServices.h"

std::shared_ptr<const ReportServices> engineReportServices()
{
    static const auto services = std::make_shared<const ReportServices>();
    return services;
}
