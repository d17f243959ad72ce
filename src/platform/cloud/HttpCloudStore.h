#pragma once
// The cloud backend that speaks to slumride-server over HTTP. The anonymous sign-in's user id and secret
// token are kept through `credentials` (the game keeps them in its preferences), so the device stays the
// same user across runs. Every request gives up after `timeoutSeconds`.
#include <functional>
#include <memory>
#include <string>

#include "platform/cloud/CloudStore.h"

namespace engine {

struct CloudCredentials {
    std::string uid, token;
};
struct CloudCredentialStore {
    std::function<CloudCredentials()> load;
    std::function<void(const CloudCredentials&)> save;
};

std::unique_ptr<CloudStore> MakeHttpCloudStore(std::string baseUrl, CloudCredentialStore credentials,
                                               double timeoutSeconds = 5);

}  // namespace engine
