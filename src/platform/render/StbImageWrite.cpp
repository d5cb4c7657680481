// The PNG writer of --screenshot, for builds without Debian's libstb (the browser's).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
