#pragma once
// A sink that keeps every event in memory: for tests, tools and the headless runner.
#include <vector>

#include "app/Analytics.h"

class AnalyticsRecorder : public AnalyticsSink {
  public:
    void Send(const AnalyticsEvent& event) override { _events.push_back(event); }
    const std::vector<AnalyticsEvent>& Events() const { return _events; }
    void Clear() { _events.clear(); }

  private:
    std::vector<AnalyticsEvent> _events;
};
