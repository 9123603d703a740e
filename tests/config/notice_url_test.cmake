# Runs the notice-address check on a table of addresses: the absolute ones
# pass, every other stops the configuration with the setting's name.
# Called as cmake -DCHECK=<CheckNoticePageUrl.cmake> -P notice_url_test.cmake.

set(accepted
  "http://127.0.0.1:8049/notice.html"
  "https://pevo.example/notice"
  "http://host"
  "file:///usr/share/pevo/notice.html")
set(refused
  "notice.html"
  "/notice.html"
  "//127.0.0.1/notice.html"
  "127.0.0.1:8049/notice.html"
  "http://"
  "http://exa mple/notice.html")

set(failures 0)
function(check address expectAccepted)
  execute_process(
    COMMAND ${CMAKE_COMMAND} "-DPEVO_NOTICE_PAGE_URL=${address}" -P ${CHECK}
    RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_QUIET)
  if(expectAccepted AND NOT result EQUAL 0)
    message(SEND_ERROR "refused \"${address}\": ${error}")
  elseif(NOT expectAccepted AND result EQUAL 0)
    message(SEND_ERROR "accepted \"${address}\"")
  elseif(NOT expectAccepted AND NOT error MATCHES "PEVO_NOTICE_PAGE_URL must be an absolute address")
    message(SEND_ERROR "refused \"${address}\" without the reason: ${error}")
  endif()
endfunction()

foreach(address IN LISTS accepted)
  check("${address}" TRUE)
endforeach()
foreach(address IN LISTS refused)
  check("${address}" FALSE)
endforeach()
# An empty list element is dropped by foreach; the empty address on its own.
check("" FALSE)
