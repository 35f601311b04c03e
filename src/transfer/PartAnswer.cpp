#include "transfer/PartAnswer.h"

bool OffersParts(const tAnswerHeaders &answer, std::optional<std::uint64_t> length) {
  return length && *length > 0 && !answer.Validator().isEmpty() && !answer.Encoded() &&
         answer.AcceptsRanges() != false;
}

tPartAnswer JudgePartAnswer(long status, const tAnswerHeaders &answer, const tPartAsked &asked,
                            bool alone) {
  const QByteArray validator = answer.Validator();
  if (status == 206) {
    const std::optional<tContentRange> range = answer.ContentRange();
    if (range && range->first == asked.first && range->last == asked.last &&
        range->total == asked.total && (validator.isEmpty() || validator == asked.validator))
      return tPartAnswer::Taken;
  } else if (status == 200) {
    if ((!validator.isEmpty() && validator != asked.validator) || alone)
      return tPartAnswer::StartOver;
  } else if (status == 503 || status == 429) {
    return tPartAnswer::Refused;
  }
  return tPartAnswer::Uncertain;
}
