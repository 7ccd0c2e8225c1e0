import { describeAfterSave } from '../../test/after_save';

// Each form of the areas of the patient's card after its save, and after a late answer of it (test/after_save).
await describeAfterSave('patient');
