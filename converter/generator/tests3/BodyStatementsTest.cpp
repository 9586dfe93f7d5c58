#include "FakeBodyHost.h"
