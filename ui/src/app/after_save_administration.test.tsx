import { describeAfterSave } from '../../test/after_save';

// Each form of the areas of the administration's menu after its save, and after a late answer of it (test/after_save).
await describeAfterSave('administration');
