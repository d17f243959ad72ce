#pragma once
// The operators' analytics page: charts drawn here as inline SVG (no script), readable on a phone.
#include <string>

namespace server {

class Backend;

std::string RenderAnalyticsPage(Backend& backend, const std::string& analyticsSsid);
// Text made safe inside HTML and SVG.
std::string HtmlEscape(const std::string& text);

}  // namespace server
